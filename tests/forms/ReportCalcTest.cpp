// "Отчет в Ecxel" through the real main window into a real headless LibreOffice, started by the
// program's own logic with a profile of its own, the sheet read back by the probe.

#include "tests/forms/OfficeFormsFixture.h"

#include "TestSupport.h"
#include "data/sqlite/FileSoundness.h"

#include "ui/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arsenal::office::CellKind;
using arsenal::office::WorkbookSpec;

namespace {

constexpr const char* kTables = "CREATE TABLE Sotrudniki (ID_S INTEGER, FIO TEXT);"
                                "CREATE TABLE Kontrol (ID_K INTEGER);";

class ReportCalcTest : public arsenal::test::OfficeFormsTest {
protected:
    void SetUp() override {
        OfficeFormsTest::SetUp();
        db_ = office_->Folder() + "/арсенал.db";
    }

    std::string db_;
};

} // namespace

TEST_F(ReportCalcTest, ReportFillsTheCalcSheetAndLeavesItOpenAfterTheEnd) {
    arsenal::test::ExecSql(db_, std::string(kTables) + "CREATE TABLE Guns (ID_G INTEGER, Model TEXT, Nomer TEXT);"
                                                       "INSERT INTO Guns VALUES (1, 'ПМ', '=A1*2');"
                                                       "INSERT INTO Guns VALUES (2, 'ИЖ-71', NULL);"
                                                       "INSERT INTO Guns VALUES (3, 'Сайга 12К', 'ТТ 1234 #5 50%');");
    const std::string workbook = office_->Folder() + "/Отчёт по оружию #1.xlsx";
    office_->MakeWorkbook(
        workbook, {"Calc Office Open XML",
                   {{{1, 1}, "старый заголовок"}, {{7, 9}, "мусор"}, {{1, 21}, "U1 остаётся"}, {{22, 2}, "B22"}}});
    const std::string saved = arsenal::test::ReadBytes(workbook);
    ConnectToGuns(db_);
    const auto boxes = Report(workbook);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_TRUE(office_->InFront(workbook)) << "the report's workbook is shown in front";

    // The program ends; the office keeps the workbook, written and unsaved.
    Application->DestroyForms();
    ASSERT_TRUE(office_->IsOpen(workbook));
    const auto cells = office_->Cells(workbook, 22, 21);
    const std::vector<std::vector<std::string>> expected = {
        {"ID_G", "Model", "Nomer"}, {"1", "ПМ", "=A1*2"}, {"2", "ИЖ-71", ""}, {"3", "Сайга 12К", "ТТ 1234 #5 50%"}};
    for (int32_t row = 1; row <= 20; ++row) {
        for (int32_t column = 1; column <= 20; ++column) {
            std::string want = row <= 4 && column <= 3 ? expected[row - 1][column - 1] : "";
            EXPECT_EQ(cells[row - 1][column - 1].text, want) << row << ", " << column;
            if (!want.empty()) {
                EXPECT_EQ(cells[row - 1][column - 1].kind, CellKind::Text) << row << ", " << column;
            }
        }
    }
    EXPECT_EQ(cells[0][20].text, "U1 остаётся");
    EXPECT_EQ(cells[21][1].text, "B22");
    EXPECT_TRUE(office_->Modified(workbook));
    EXPECT_EQ(arsenal::test::ReadBytes(workbook), saved);
}

// The clearing pass meets T20, the corner of an array formula that reaches beyond A1:T20: Calc
// does not let a part of an array formula change alone.
TEST_F(ReportCalcTest, ReportEndingAtARefusedCellLeavesEveryCellBeforeItInTheSheet) {
    arsenal::test::ExecSql(db_, std::string(kTables) + "CREATE TABLE Guns (ID_G INTEGER, Model TEXT);"
                                                       "INSERT INTO Guns VALUES (1, 'ПМ');");
    const std::string workbook = office_->Folder() + "/с формулой массива.ods";
    office_->MakeWorkbook(
        workbook,
        WorkbookSpec("calc8", {{{1, 1}, "старое"}, {{20, 19}, "S20"}, {{5, 2}, "B5"}}).ArrayFormula("T20:U21", "=1"));
    ConnectToGuns(db_);
    const auto boxes = Report(workbook);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string message = boxes[0].text.toStdString();
    EXPECT_NE(message.find("T20"), std::string::npos) << message;
    EXPECT_NE(message.find("формулу массива"), std::string::npos) << message;

    const auto cells = office_->Cells(workbook, 21, 21);
    for (int32_t row = 1; row <= 20; ++row) {
        for (int32_t column = 1; column <= (row < 20 ? 20 : 19); ++column) {
            EXPECT_EQ(cells[row - 1][column - 1].text, "") << row << ", " << column << ": cleared before T20";
        }
    }
    EXPECT_EQ(cells[19][19].text, "1") << "the array formula stays";
    EXPECT_EQ(cells[0][0].kind, CellKind::Empty) << "nothing after the refused cell is written";
    EXPECT_FALSE(office_->Visible(workbook)) << "a report that failed does not show the workbook";
}

// Row 250 of Guns cannot be read: its long text runs on through a page the test damages.
TEST_F(ReportCalcTest, ReportEndingAtAnUnreadableRowLeavesTheRowsBeforeItInTheSheet) {
    const int kRows = 300;
    const int kDamaged = 250;
    arsenal::test::ExecSql(db_, "PRAGMA page_size = 4096;" + std::string(kTables) +
                                    "CREATE TABLE Guns (ID_G INTEGER, Model TEXT);"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                    std::to_string(kRows) + ") INSERT INTO Guns SELECT i, CASE i WHEN " +
                                    std::to_string(kDamaged) +
                                    " THEN printf('%.20000c', 'X') ELSE 'ПМ ' || i END FROM n;"
                                    // Large enough to be opened without SQLite's quick check,
                                    // which would refuse the damaged file at the connect.
                                    "CREATE TABLE Filler (Data BLOB); INSERT INTO Filler VALUES (zeroblob(" +
                                    std::to_string(4096 * (arsenal::data::kCheckedAtOpenPages + 10)) + "));");
    std::string bytes = arsenal::test::ReadBytes(db_);
    bool damaged = false;
    for (size_t page = 0; page + 4096 <= bytes.size() && !damaged; page += 4096) {
        // An overflow page of that text that leads on to another: the link goes nowhere.
        if (bytes.compare(page + 4, 64, std::string(64, 'X')) == 0 && bytes.compare(page, 4, std::string(4, '\0'))) {
            bytes.replace(page, 4, "\x7f\xff\xff\xff");
            damaged = true;
        }
    }
    ASSERT_TRUE(damaged);
    arsenal::test::WriteBytes(db_, bytes);
    const std::string workbook = office_->Folder() + "/отчёт.ods";
    office_->MakeWorkbook(workbook, {"calc8", {{{1, 1}, "старое"}}});
    ConnectToGuns(db_);
    ASSERT_EQ(Report(workbook).size(), 1u) << "the damaged row is reported";

    // The rows come from the table a page at a time, so the last ones before the damaged row may
    // never have been read; those that were are all in the sheet, in order, and nothing after.
    const auto cells = office_->Cells(workbook, kRows + 1, 2);
    EXPECT_EQ(cells[0][0].text, "ID_G");
    int written = 0;
    while (written < kRows && !cells[written + 1][0].text.empty()) {
        ++written;
    }
    EXPECT_GE(written, kDamaged / 2) << "the rows read before the damaged one are in the sheet";
    EXPECT_LT(written, kDamaged);
    for (int row = 1; row <= written; ++row) {
        ASSERT_EQ(cells[row][0].text, std::to_string(row)) << "sheet row " << row + 1;
        ASSERT_EQ(cells[row][1].text, "ПМ " + std::to_string(row)) << "sheet row " << row + 1;
    }
}
