// The main window's "Редактировать": shows the record editor and binds its rows to the fields of
// the table whose radio button is checked. Row 5 exists only for Sotrudniki; for the other tables
// it is hidden and keeps whatever binding it had.

#include "forms/Unit1Editor.h"

#include "data/ADODataSet.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "ui/db/DBEdit.h"

void TForm1::Button4Click(TObject* /*Sender*/) {
    Form2->Show();
    arsenal::forms::BindEditorRows();
}

void arsenal::forms::BindEditorRows() {
    if (Form1->RadioButton1->Checked()) {
        Form2->DBEdit5->SetVisible(true);
        Form2->Label5->SetVisible(true);
        Form2->Label1->SetCaption(QStringLiteral("ID_S"));
        Form2->DBEdit1->SetDataField(QStringLiteral("ID_S"));
        Form2->Label2->SetCaption(QStringLiteral("FIO"));
        Form2->DBEdit2->SetDataField(QStringLiteral("FIO"));
        Form2->Label3->SetCaption(QStringLiteral("Telefon"));
        Form2->DBEdit3->SetDataField(QStringLiteral("Telefon"));
        Form2->Label4->SetCaption(QStringLiteral("Adress"));
        Form2->DBEdit4->SetDataField(QStringLiteral("Adress"));
        Form2->Label5->SetCaption(QStringLiteral("License"));
        Form2->DBEdit5->SetDataField(QStringLiteral("License"));
    }
    if (Form1->RadioButton2->Checked()) {
        Form2->Label1->SetCaption(QStringLiteral("ID_G"));
        Form2->DBEdit1->SetDataField(QStringLiteral("ID_G"));
        Form2->Label2->SetCaption(QStringLiteral("Model_guns"));
        Form2->DBEdit2->SetDataField(QStringLiteral("Model_guns"));
        Form2->Label3->SetCaption(QStringLiteral("№_Identifick"));
        Form2->DBEdit3->SetDataField(QStringLiteral("№_Identifick"));
        Form2->Label4->SetCaption(QStringLiteral("ID_S"));
        Form2->DBEdit4->SetDataField(QStringLiteral("ID_S"));
        Form2->Label5->SetVisible(false);
        Form2->DBEdit5->SetVisible(false);
    }
    if (Form1->RadioButton3->Checked()) {
        Form2->Label1->SetCaption(QStringLiteral("ID_S"));
        Form2->DBEdit1->SetDataField(QStringLiteral("ID_S"));
        Form2->Label2->SetCaption(QStringLiteral("ID_G"));
        Form2->DBEdit2->SetDataField(QStringLiteral("ID_G"));
        Form2->Label3->SetCaption(QStringLiteral("Date_take"));
        Form2->DBEdit3->SetDataField(QStringLiteral("Date_take"));
        Form2->Label4->SetCaption(QStringLiteral("Date_put"));
        Form2->DBEdit4->SetDataField(QStringLiteral("Date_put"));
        Form2->Label5->SetVisible(false);
        Form2->DBEdit5->SetVisible(false);
    }
}

bool arsenal::forms::EditorLacksFields() {
    if (!Form1->ADOTable1->Active()) {
        return false;
    }
    for (const TDBEdit* edit : {Form2->DBEdit1, Form2->DBEdit2, Form2->DBEdit3, Form2->DBEdit4, Form2->DBEdit5}) {
        if (!edit->DataField().isEmpty() && !edit->Field()) {
            return true;
        }
    }
    return false;
}

void arsenal::forms::RebindEditorRows() {
    BindEditorRows();
    // Row 5 is left as it was for Guns and Kontrol; still naming a field the table lacks, it
    // would fail every opening of the table.
    if (!Form2->DBEdit5->DataField().isEmpty() && !Form2->DBEdit5->Field()) {
        Form2->Label5->SetCaption(QString());
        Form2->DBEdit5->SetDataField(QString());
    }
}
