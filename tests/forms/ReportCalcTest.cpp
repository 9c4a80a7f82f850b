// "Отчет в Ecxel" through the real main window into a real headless LibreOffice, started by the
// program's own logic with a profile of its own, the sheet read back by the probe.

#include "tests/forms/FormsFixture.h"

#include "OfficeTestKit.h"

#include "forms/Unit1.h"
#include "office/Apartment.h"
#include "ui/Application.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

using arsenal::office::testkit::TestOffice;
using arsenal::test::Dialogs;
using arsenal::test::FormsTest;

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(FormsTest, ReportFillsTheCalcSheetAndLeavesItOpenAfterTheEnd) {
    const bool initialized = arsenal::office::InitializeApartment();
    TestOffice office;

    const std::string db = office.Folder() + "/арсенал.db";
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    const char* sql = "CREATE TABLE Sotrudniki (ID_S INTEGER, FIO TEXT);"
                      "CREATE TABLE Kontrol (ID_K INTEGER);"
                      "CREATE TABLE Guns (ID_G INTEGER, Model TEXT, Nomer TEXT);"
                      "INSERT INTO Guns VALUES (1, 'ПМ', '=A1*2');"
                      "INSERT INTO Guns VALUES (2, 'ИЖ-71', NULL);"
                      "INSERT INTO Guns VALUES (3, 'Сайга 12К', 'ТТ 1234 #5 50%');";
    ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);

    const std::string workbook = office.Folder() + "/Отчёт по оружию #1.xlsx";
    office.MakeWorkbook(
        workbook, {"Calc Office Open XML",
                   {{{1, 1}, "старый заголовок"}, {{7, 9}, "мусор"}, {{1, 21}, "U1 остаётся"}, {{22, 2}, "B22"}}});
    const std::string saved = FileBytes(workbook);

    Dialogs().AnswerFile(QString::fromStdString(db));
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    QTest::mouseClick(Form1->RadioButton2->Widget(), Qt::LeftButton);
    Dialogs().ClearRecord();
    Dialogs().AnswerFile(QString::fromStdString(workbook));
    QTest::mouseClick(Form1->Button2->Widget(), Qt::LeftButton);
    for (const auto& box : Dialogs().Record()) {
        EXPECT_NE(box.kind, arsenal::ui::ScriptedDialogs::Kind::Message) << box.text.toStdString();
    }

    // The program ends; the office keeps the workbook, written and unsaved.
    Application->DestroyForms();
    ASSERT_TRUE(office.IsOpen(workbook));
    const auto cells = office.Cells(workbook, 22, 21);
    const std::vector<std::vector<std::string>> expected = {
        {"ID_G", "Model", "Nomer"}, {"1", "ПМ", "=A1*2"}, {"2", "ИЖ-71", ""}, {"3", "Сайга 12К", "ТТ 1234 #5 50%"}};
    for (int32_t row = 1; row <= 20; ++row) {
        for (int32_t column = 1; column <= 20; ++column) {
            std::string want = row <= 4 && column <= 3 ? expected[row - 1][column - 1] : "";
            EXPECT_EQ(cells[row - 1][column - 1].text, want) << row << ", " << column;
            if (!want.empty()) {
                EXPECT_EQ(cells[row - 1][column - 1].kind, arsenal::office::CellKind::Text) << row << ", " << column;
            }
        }
    }
    EXPECT_EQ(cells[0][20].text, "U1 остаётся");
    EXPECT_EQ(cells[21][1].text, "B22");
    EXPECT_TRUE(office.Modified(workbook));
    EXPECT_EQ(FileBytes(workbook), saved);

    if (initialized) {
        arsenal::office::UninitializeApartment();
    }
}
