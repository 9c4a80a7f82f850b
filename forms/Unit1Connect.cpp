// Connecting to a database file and choosing the table the main window shows.

#include "forms/Unit1Connect.h"

#include "data/ConnectionString.h"
#include "forms/Unit1.h"

namespace {

// The three radio handlers differ only in the table they choose.
void ChooseTable(const char* tableName) {
    // Before a database is connected a choice only updates the buttons and the label;
    // ConnectToFile later reads the checked radio button and opens that table.
    if (!Form1->ADOTable1->ConnectionString().empty()) {
        // The sort order names fields of the old table, which the new one may lack, so it is
        // dropped before the switch.
        Form1->ADOTable1->SetIndexFieldNames("");
        Form1->ADOTable1->Close();
        Form1->ADOTable1->SetTableName(tableName);
        Form1->ADOTable1->Open();
    }
    Form1->Button1->SetEnabled(true);
    Form1->Button2->SetEnabled(true);
    Form1->Button4->SetEnabled(true);
    // More than a display: the report builds its query from this caption, so it must stay a bare
    // table name.
    Form1->Label3->SetCaption(QString::fromUtf8(tableName));
}

} // namespace

void TForm1::RadioButton1Click(TObject*) {
    ChooseTable("Sotrudniki");
}

void TForm1::RadioButton2Click(TObject*) {
    ChooseTable("Guns");
}

void TForm1::RadioButton3Click(TObject*) {
    ChooseTable("Kontrol");
}

void TForm1::Button1Click(TObject*) {
    Form1->ADOTable1->Close();
    if (!Form1->OpenDialog1->Execute() || Form1->OpenDialog1->FileName().isEmpty()) {
        return;
    }
    arsenal::forms::ConnectToFile(Form1->OpenDialog1->FileName().toStdString());
}

// Both datasets are closed before they get the new connection string. Only the table is reopened;
// the command dataset stays closed until a report or search gives it a query. With no radio button
// checked, the table name set earlier is kept.
void arsenal::forms::ConnectToFile(const std::string& path) {
    const std::string connection = arsenal::data::BuildConnectionString(path);
    Form1->ADOTable1->Close();
    Form1->ADOTable1->SetConnectionString(connection);
    Form1->ADODataSet1->Close();
    Form1->ADODataSet1->SetConnectionString(connection);
    if (Form1->RadioButton1->Checked()) {
        Form1->ADOTable1->SetTableName("Sotrudniki");
    }
    if (Form1->RadioButton2->Checked()) {
        Form1->ADOTable1->SetTableName("guns");
    }
    if (Form1->RadioButton3->Checked()) {
        Form1->ADOTable1->SetTableName("Kontrol");
    }
    Form1->ADOTable1->Open();
}
