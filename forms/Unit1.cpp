/*
 * Sets up the main window and takes it down. The constructor registers the components and click
 * handlers under the names the stored layout may use, then loads the layout, and after that
 * attaches the behaviour that works on the grid and the data source. The destructor undoes what
 * would outlive the window: the installed change offer and the global Form1.
 */
#include "forms/Unit1.h"

#include "forms/AccessCopyOffer.h"
#include "forms/Unit1Connect.h"
#include "forms/WeaponsOut.h"
#include "ui/db/DataControl.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    RegisterMembers();
    RegisterHandlers();
    LoadLayout(QStringLiteral(":/forms/Unit1.fm"), "TForm1");
    arsenal::forms::InstallAccessCopyOffer();
    arsenal::forms::InstallChooseAgain(*this);
    arsenal::forms::MarkWeaponsOut(DBGrid1);
    // Enter on a radio button would press «Подключиться к БД», which closes the table.
    arsenal::ui::PostRowOnEnter(*this, DataSource1);
}

TForm1::~TForm1() {
    // The offer works through Form1 when it makes a copy, so it is withdrawn before that pointer
    // is cleared.
    arsenal::forms::RemoveAccessCopyOffer();
    // The global may point to another TForm1, which must keep it, so it is cleared only when it is
    // this window.
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::RegisterMembers() {
    RegisterMember("GroupBox1", GroupBox1);
    RegisterMember("RadioButton1", RadioButton1);
    RegisterMember("RadioButton2", RadioButton2);
    RegisterMember("RadioButton3", RadioButton3);
    RegisterMember("Button1", Button1);
    RegisterMember("Button2", Button2);
    RegisterMember("Button3", Button3);
    RegisterMember("Button4", Button4);
    RegisterMember("Label1", Label1);
    RegisterMember("Label2", Label2);
    RegisterMember("DBGrid1", DBGrid1);
    RegisterMember("DBNavigator1", DBNavigator1);
    RegisterMember("ADOTable1", ADOTable1);
    RegisterMember("DataSource1", DataSource1);
    RegisterMember("OpenDialog1", OpenDialog1);
    RegisterMember("ADODataSet1", ADODataSet1);
    RegisterMember("EXX", EXX);
    RegisterMember("Label3", Label3);
}

// The handlers the stored layout may name, one line each.
void TForm1::RegisterHandlers() {
    // Each lambda captures this, so the handlers may be called only while the window lives.
    RegisterHandler("RadioButton1Click", [this](TObject* Sender) { RadioButton1Click(Sender); });
    RegisterHandler("RadioButton2Click", [this](TObject* Sender) { RadioButton2Click(Sender); });
    RegisterHandler("RadioButton3Click", [this](TObject* Sender) { RadioButton3Click(Sender); });
    RegisterHandler("Button2Click", [this](TObject* Sender) { Button2Click(Sender); });
    RegisterHandler("Button1Click", [this](TObject* Sender) { Button1Click(Sender); });
    RegisterHandler("Button4Click", [this](TObject* Sender) { Button4Click(Sender); });
    RegisterHandler("Button3Click", [this](TObject* Sender) { Button3Click(Sender); });
}
