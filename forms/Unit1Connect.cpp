// Connecting to a database file and choosing the table the main window shows.

#include "forms/Unit1Connect.h"

#include "data/ConnectionString.h"
#include "forms/Unit1.h"
#include "forms/Unit1Editor.h"

namespace {

// A choice of the table that stopped at a failure; choosing the checked table again finishes it.
bool choiceUnfinished = false;

// The table of the checked radio button, as its handler names and shows it.
const char* CheckedTable() {
    return Form1->RadioButton2->Checked() ? "Guns" : Form1->RadioButton3->Checked() ? "Kontrol" : "Sotrudniki";
}

// Once a table has been chosen, the label names the table the datasets have open, also after an
// opening that failed past the table (an editor box's missing field): the report exports what the
// grid shows.
void NameOpenTable(bool chosen) {
    if (Form1->ADOTable1->Active() && (chosen || !Form1->Label3->Caption().isEmpty())) {
        Form1->Label3->SetCaption(QString::fromUtf8(CheckedTable()));
    }
}

void Chosen(const char* tableName) {
    Form1->Button1->SetEnabled(true);
    Form1->Button2->SetEnabled(true);
    Form1->Button4->SetEnabled(true);
    Form1->Label3->SetCaption(QString::fromUtf8(tableName));
    choiceUnfinished = false;
}

// The order and the filter the clerk chose last only while the table is open: they end with
// another table or another connection. Recorded on the closed table, they cost no reading.
void EndSelection() {
    Form1->ADOTable1->SetIndexFieldNames("");
    Form1->ADOTable1->SetFilter({}, false);
}

// The three radio handlers differ only in the table they choose.
void ChooseTable(const char* tableName) {
    choiceUnfinished = true;
    if (!Form1->ADOTable1->ConnectionString().empty()) {
        Form1->ADOTable1->Close();
        EndSelection();
        Form1->ADOTable1->SetTableName(tableName);
        try {
            Form1->ADOTable1->Open();
        } catch (...) {
            NameOpenTable(true);
            throw;
        }
    }
    Chosen(tableName);
}

// The checked radio button clicked again after its choice failed: the table is opened again
// when it is closed; when it is open, the editor's rows that failed are bound to it.
void ChooseAgain() {
    if (!choiceUnfinished) {
        return;
    }
    if (!Form1->ADOTable1->Active()) {
        ChooseTable(CheckedTable());
        return;
    }
    if (arsenal::forms::EditorLacksFields()) {
        arsenal::forms::RebindEditorRows();
    }
    Chosen(CheckedTable());
}

// The window's title names the file the datasets work in, after the layout's caption; the file
// dialog starts from it the next time (an editable copy connected in place of its Access file).
void ShowConnectedFile(const std::string& path) {
    const QString file = QString::fromStdString(path);
    const QString caption = Form1->Caption().section(QStringLiteral(" — "), 0, 0);
    Form1->SetCaption(caption + QStringLiteral(" — ") + file.section(QLatin1Char('/'), -1));
    Form1->OpenDialog1->SetFileName(file);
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

void arsenal::forms::InstallChooseAgain(TForm1& form) {
    choiceUnfinished = false;
    for (TRadioButton* radio : {form.RadioButton1, form.RadioButton2, form.RadioButton3}) {
        radio->SetOnCheckedClick([](TObject*) { ChooseAgain(); });
    }
}

void TForm1::Button1Click(TObject*) {
    Form1->ADOTable1->Close();
    if (!Form1->OpenDialog1->Execute() || Form1->OpenDialog1->FileName().isEmpty()) {
        return;
    }
    EndSelection();
    arsenal::forms::ConnectToFile(Form1->OpenDialog1->FileName().toStdString());
}

void arsenal::forms::ConnectToFile(const std::string& path) {
    const std::string connection = arsenal::data::BuildConnectionString(path);
    Form1->ADOTable1->Close();
    Form1->ADOTable1->SetConnectionString(connection);
    ShowConnectedFile(path);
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
    try {
        Form1->ADOTable1->Open();
    } catch (...) {
        NameOpenTable(false);
        throw;
    }
    NameOpenTable(false);
}
