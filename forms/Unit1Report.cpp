// The report: the chosen table into the active sheet of a workbook the user picks, shown in the
// spreadsheet program. A1 to T20 is emptied first, the field names go into row 1 and each row of
// the table into a row below, every value as text, one cell at a time.

#include "forms/Unit1.h"

#include <cstdint>
#include <string>

using arsenal::office::OmittedOpenArguments;
using arsenal::office::Variant;

namespace {

// The column counter and the row counter of the three passes; they keep what the last pass left.
int32_t ColumnCounter = 0;
int32_t RowCounter = 0;

// The spreadsheet program may hold written cells back to send them together. However the report
// ends, a read of the table that fails included, the cells written so far are in the sheet before
// any message about it is shown.
struct WrittenCellsSent {
    WrittenCellsSent() = default;
    WrittenCellsSent(const WrittenCellsSent&) = delete;
    WrittenCellsSent& operator=(const WrittenCellsSent&) = delete;
    ~WrittenCellsSent() {
        try {
            Form1->EXX->CompletePendingCalls();
        } catch (...) {
            // The error that ended the report is the one shown.
        }
    }
};

// One cell: the application's Cells fetched anew, its Item at (row, column), Value put by name.
void WriteCell(int32_t row, int32_t column, const std::string& text) {
    Variant cell = Form1->EXX->Cells().Item(Variant(row), Variant(column));
    cell.OlePropertySet("value", Variant(text));
}

} // namespace

void TForm1::Button2Click(TObject* Sender) {
    (void)Sender;
    Form1->ADODataSet1->SetActive(false);
    Form1->ADODataSet1->SetCommandText("");
    const std::string tableName = Form1->Label3->Caption().toStdString();
    Form1->ADODataSet1->SetCommandText("SELECT * FROM " + tableName);
    Form1->ADODataSet1->SetActive(true);

    if (!Form1->OpenDialog1->Execute()) {
        return;
    }
    if (Form1->OpenDialog1->FileName().isEmpty()) {
        return;
    }
    const std::string fileName = Form1->OpenDialog1->FileName().toStdString();

    Form1->EXX->Connect();
    const WrittenCellsSent sent;
    Form1->EXX->Workbooks().Open(Variant(fileName), OmittedOpenArguments(), 0);
    Form1->EXX->SetScreenUpdating(0, true);
    Form1->ADODataSet1->First();

    ColumnCounter = 0;
    RowCounter = 1;
    do {
        ++ColumnCounter;
        WriteCell(RowCounter, ColumnCounter, "");
        if (ColumnCounter == 20) {
            ColumnCounter = 0;
            ++RowCounter;
        }
    } while (RowCounter <= 20);

    ColumnCounter = 0;
    RowCounter = 1;
    do {
        ++ColumnCounter;
        WriteCell(1, ColumnCounter, Form1->ADODataSet1->Fields(ColumnCounter - 1)->FieldName());
    } while (Form1->ADODataSet1->FieldCount() != ColumnCounter);

    ColumnCounter = 0;
    RowCounter = 1;
    do {
        ++ColumnCounter;
        WriteCell(RowCounter + 1, ColumnCounter, Form1->ADODataSet1->Fields(ColumnCounter - 1)->AsString());
        if (Form1->ADODataSet1->FieldCount() == ColumnCounter) {
            ColumnCounter = 0;
            ++RowCounter;
            Form1->ADODataSet1->MoveBy(1);
        }
    } while (Form1->ADODataSet1->RecordCount() >= RowCounter);

    Form1->EXX->SetVisible(0, true);
}
