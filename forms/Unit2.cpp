#include "forms/Unit2.h"

#include "data/ADODataSet.h"
#include "forms/Unit1.h"
#include "ui/db/DBEdit.h"
#include "ui/db/DBNavigator.h"
#include "ui/db/DataControl.h"
#include "ui/db/DataControlActions.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* Owner) : TForm(Owner) {
    RegisterMembers();
    RegisterHandlers();
    LoadLayout(QStringLiteral(":/forms/Unit2.fm"), "TForm2");
}

TForm2::~TForm2() {
    if (Form2 == this) {
        Form2 = nullptr;
    }
}

void TForm2::RegisterMembers() {
    RegisterMember("Label1", Label1);
    RegisterMember("Label2", Label2);
    RegisterMember("Label3", Label3);
    RegisterMember("Label4", Label4);
    RegisterMember("Label5", Label5);
    RegisterMember("DBNavigator1", DBNavigator1);
    RegisterMember("Button1", Button1);
    RegisterMember("Button2", Button2);
    RegisterMember("Button3", Button3);
    RegisterMember("DBEdit1", DBEdit1);
    RegisterMember("DBEdit2", DBEdit2);
    RegisterMember("DBEdit3", DBEdit3);
    RegisterMember("DBEdit4", DBEdit4);
    RegisterMember("DBEdit5", DBEdit5);
}

void TForm2::RegisterHandlers() {
    RegisterHandler("Button2Click", [this](TObject* Sender) { Button2Click(Sender); });
    RegisterHandler("Button3Click", [this](TObject* Sender) { Button3Click(Sender); });
    RegisterHandler("Button1Click", [this](TObject* Sender) { Button1Click(Sender); });
}

// "Закрыть": unbinds and clears the rows, then hides the window. A row being edited or inserted
// stays as it is in the shared table.
void TForm2::Button2Click(TObject* /*Sender*/) {
    Form2->Label1->SetCaption(QString());
    Form2->DBEdit1->SetDataField(QString());
    Form2->Label2->SetCaption(QString());
    Form2->DBEdit2->SetDataField(QString());
    Form2->Label3->SetCaption(QString());
    Form2->DBEdit3->SetDataField(QString());
    Form2->Label4->SetCaption(QString());
    Form2->DBEdit4->SetDataField(QString());
    Form2->Label5->SetCaption(QString());
    Form2->DBEdit5->SetDataField(QString());
    Form2->Close();
}

// "Добавить": a new empty row; the dataset ends the editing of the current one first. Rows that
// can only be read are first offered an editable place, as every change is. The typing goes into
// the first box of the new row.
void TForm2::Button3Click(TObject* /*Sender*/) {
    if (arsenal::ui::ReadyToChange(*Form1->ADOTable1)) {
        Form1->ADOTable1->Insert();
        arsenal::ui::FocusRowEntry(*Form2, Form1->DataSource1);
    }
}

// "Сохранить": posts only a row that has changes. What is typed into the box Enter was pressed in
// is one of them: unwritten, it made the row's first change look like none, and the clerk's Enter
// stored nothing.
void TForm2::Button1Click(TObject* /*Sender*/) {
    if (!arsenal::ui::ReadyToChange(*Form1->ADOTable1)) {
        return;
    }
    arsenal::ui::WritePendingText(Form1->DataSource1);
    if (Form1->ADOTable1->Modified()) {
        Form1->ADOTable1->Post();
    }
}
