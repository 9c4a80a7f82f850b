// The Calc server against a real headless LibreOffice: workbooks made at test time, the report's
// cell writes through TExcelApplication, the sheet read back by the probe.

#include "CalcServerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace arsenal::office;
using arsenal::office::testkit::CalcServerTest;
using arsenal::office::testkit::CellMap;
using arsenal::office::testkit::Table;
using arsenal::office::testkit::TestOffice;

namespace {

// Reads the file in binary so that no byte is changed on the way; a file that cannot be opened
// gives an empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The extension keeps its leading dot, since it is appended to the file name as it stands; the
// filter is the name given to MakeWorkbook for the same format.
struct Format {
    const char* extension;
    const char* filter;
};

class CalcReportTest : public CalcServerTest, public ::testing::WithParamInterface<Format> {};

} // namespace

TEST_P(CalcReportTest, EmptiesTheBlockWritesHeaderAndRowsAsTextAndLeavesTheRestUnsaved) {
    // The blank, "#" and "%" have a meaning of their own in a file URL, so a path passed on
    // without escaping would lead to another file.
    const std::string path = office_->Folder() + "/Отчёт #1 (100%)" + GetParam().extension;
    // The block to be emptied ends at row 20 and column 20. T20 is its last cell and U1, in column
    // 21, the first one beyond it on row 1, so a block one too small or too large is noticed.
    const CellMap seeded = {
        {{1, 1}, "старое"},  {{5, 3}, "17"},    {{10, 5}, "=1+2"},     {{20, 20}, "угол"}, // inside A1:T20
        {{1, 21}, "справа"}, {{25, 4}, "ниже"}, {{100, 26}, "далеко"},                     // outside
    };
    office_->MakeWorkbook(path, {GetParam().filter, seeded});
    const std::string savedBytes = FileBytes(path);

    Table table{{"ФИО", "Телефон", "Adress"}, {}};
    // Twenty-five rows under the header fill rows 2 to 26, past the end of the emptied block. Row
    // i lands on sheet row i + 1: the "=1+1" of i = 3 is B4, and the empty address of i = 5 is C6.
    for (int i = 1; i <= 25; ++i) {
        table.rows.push_back({"Иванов " + std::to_string(i), i == 3 ? "=1+1" : std::to_string(1000 + i),
                              i == 5 ? "" : "ул. Ленина, д. " + std::to_string(i)});
    }
    {
        // The inner scope destroys the application before the checks, so they see what remains in
        // the office once the report has let go.
        auto exx = StoredExx();
        Report(*exx, path, table);
    }

    ASSERT_TRUE(office_->IsOpen(path)) << "the workbook stays open after EXX lets go";
    // Thirty rows and 22 columns reach past both the table and the emptied block; the seeded cell
    // at row 100 is read by itself.
    const auto cells = office_->Cells(path, 30, 22);
    // The table is asked first, then the seeds, and a seed counts just when it lies outside the
    // block. So D25, beside the table but below row 20, keeps "ниже", while E10 inside the block
    // must be empty.
    auto expected = [&](int32_t row, int32_t column) -> std::string {
        if (column <= 3 && row == 1) {
            return table.fields[column - 1];
        }
        if (column <= 3 && row >= 2 && row <= 26) {
            return table.rows[row - 2][column - 1];
        }
        auto kept = seeded.find({row, column});
        if (kept != seeded.end() && (row > 20 || column > 20)) {
            return kept->second;
        }
        return "";
    };
    for (int32_t row = 1; row <= 30; ++row) {
        for (int32_t column = 1; column <= 22; ++column) {
            const CellState& cell = cells[row - 1][column - 1];
            std::string want = expected(row, column);
            EXPECT_EQ(cell.text, want) << "row " << row << ", column " << column;
            // Comparing the text is not enough: a cell holding an empty string would read the same
            // as an empty one. For the table's cells the kind shows that "1001" stays text and
            // does not become a number.
            if (want.empty()) {
                EXPECT_EQ(cell.kind, CellKind::Empty) << "row " << row << ", column " << column;
            } else if (column <= 3) {
                EXPECT_EQ(cell.kind, CellKind::Text) << "row " << row << ", column " << column;
            }
        }
    }
    EXPECT_EQ(office_->Text(path, 100, 26), "далеко");
    EXPECT_EQ(cells[3][1].text, "=1+1") << "kept as the text it is";

    // The two checks belong together: the document in the office has changes, while the file on
    // disk is byte for byte as it was made.
    EXPECT_TRUE(office_->Modified(path));
    EXPECT_EQ(FileBytes(path), savedBytes) << "nothing is saved";
}

INSTANTIATE_TEST_SUITE_P(Formats, CalcReportTest,
                         ::testing::Values(Format{".xlsx", "Calc Office Open XML"}, Format{".ods", "calc8"}),
                         [](const ::testing::TestParamInfo<Format>& format) {
                             // Skips the dot, because a test name in GoogleTest may hold just
                             // letters, digits and underscores; the suites end in "xlsx" and
                             // "ods".
                             return std::string(format.param.extension + 1);
                         });

TEST_F(CalcServerTest, TheReportsColumnsAreAsWideAsTheirTextUpToACapAndNoOthersChange) {
    const std::string path = office_->Folder() + "/Ширина.ods";
    // A long text in column H, below the block: the report writes only empty text into H.
    office_->MakeWorkbook(path, {"calc8", {{{30, 8}, std::string(200, 'x')}}});
    ASSERT_TRUE(office_->LoadHidden(path));
    const std::vector<int32_t> before = office_->ColumnWidths(path, 30);
    // Closed again after measuring, so that the report opens the workbook by itself.
    office_->Close(path);

    // Short numbers, narrow and broad letters of both alphabets, a long address, and a text far
    // longer than a screen.
    const std::string note(300, 'N');
    // Six fields, A to F. Note, at index 4, is meant to hit the cap; the others are to be fitted
    // to their longest text.
    const Table table{{"ID", "FIO", "Adress", "Model", "Note", "Narrow"},
                      {{"1", "Щукин Жорж Шамильевич", "г. Москва, ул. Лесная, д. 5, кв. 12", "MWM-1", note, "iiil"},
                       {"22", "Ёж", "г. Химки", "ЖЖЖЖЖЖЖЖЖЖЖЖ", "коротко", "lll"}}};
    {
        auto exx = StoredExx();
        Report(*exx, path, table);
    }
    const std::vector<int32_t> after = office_->ColumnWidths(path, 30);
    // What Calc itself finds enough for each text, measured with the font it draws.
    const std::vector<int32_t> enough = office_->ColumnWidths(path, 30, true);
    // Column A before the report, not yet fitted to anything, stands for the usual width.
    const int32_t usual = before[0];
    // Index 4 is left out, as its text is wider than the cap and would fail the lower bound.
    for (size_t c : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(table.fields[c]);
        EXPECT_GE(after[c], enough[c]) << "the text is shown whole";
        // Integer arithmetic: where 2000 is enough, up to 2000 * 5 / 4 + 300 = 2800 passes. The
        // fixed part gives narrow columns some room, where a quarter of the width would be very
        // little.
        EXPECT_LE(after[c], enough[c] * 5 / 4 + 300) << "and not much wider";
    }
    EXPECT_LT(after[0], usual) << "two digits need less than a column of the usual width";
    EXPECT_GT(after[2], usual) << "the address is wider than the usual column";
    // Calc keeps widths in its own units: the cap comes back within a fraction of a millimetre.
    EXPECT_NEAR(after[4], kMaxFittedColumnWidth, 20) << "three hundred letters are cut at the cap";
    // Starts at index 6, column G, and so takes in H, whose 200 letters must not make it wider
    // although the report touches that column.
    for (size_t c = table.fields.size(); c < after.size(); ++c) {
        EXPECT_EQ(after[c], before[c]) << "column " << c + 1 << " got no text from the report";
    }
    // Still text, all of it.
    EXPECT_EQ(office_->Text(path, 2, 5), note);
    // Index [2][0] is A3, the "22" of the second data row: fitting the width must not have turned
    // it into a number.
    EXPECT_EQ(office_->Cells(path, 3, 1)[2][0].kind, CellKind::Text);
}

TEST_F(CalcServerTest, FileThatIsNoWorkbookIsAnErrorNamingItAndLeavesNothingOpen) {
    struct Case {
        std::string path;
        const char* content; // nullptr: no such file
        const char* message;
    };
    const Case cases[] = {
        {office_->Folder() + "/нет такого.xlsx", nullptr, "не найден"},
        {office_->Folder() + "/письмо.odt", "plain text", ""},
        {office_->Folder() + "/снимок.jpg", "\xFF\xD8\xFF\xE0 not really a picture", ""},
    };
    for (const Case& c : cases) {
        // A null content means the file is not made, which gives the case of the missing file.
        if (c.content) {
            std::ofstream(std::filesystem::u8path(c.path), std::ios::binary) << c.content;
        }
    }
    auto exx = StoredExx();
    exx->Connect();
    for (const Case& c : cases) {
        int before = office_->OpenDocumentCount();
        try {
            exx->Workbooks().Open(Variant(c.path), OmittedOpenArguments(), 0);
            ADD_FAILURE() << c.path << " opened";
        } catch (const EOleException& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
            // An empty expected message is found in any text, so for those two cases the path
            // checked above is the real demand.
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(office_->OpenDocumentCount(), before) << c.path;
        EXPECT_FALSE(office_->IsOpen(c.path)) << c.path;
        EXPECT_TRUE(exx->Connected());
    }
}

TEST_F(CalcServerTest, DocumentOpenElsewhereThatIsNoWorkbookStaysOpen) {
    const std::string path = office_->Folder() + "/заметки.odt";
    std::ofstream(std::filesystem::u8path(path)) << "notes the user is reading";
    // Whether a text document can be loaded depends on the modules installed, so a refusal skips
    // the test instead of failing it.
    if (!office_->LoadHidden(path)) {
        GTEST_SKIP() << "this office has no module that opens a text document (LibreOffice Writer)";
    }
    // Without this the Open below could be refused for some other reason and the test would say
    // nothing about foreign documents.
    ASSERT_FALSE(office_->IsSpreadsheet(path));
    auto exx = StoredExx();
    exx->Connect();
    EXPECT_THROW(exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0), EOleException);
    EXPECT_TRUE(office_->IsOpen(path)) << "the report closed a document it did not open";
    // The test loaded this document itself, so it also closes it.
    office_->Close(path);
}

TEST_F(CalcServerTest, CsvAndTextFilesAreImportedIntoCalc) {
    struct Case {
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"/данные.csv", "Имя,Номер\nПётр,=2+2\n"},
        {"/данные.txt", "Имя\tНомер\nПётр\t=2+2\n"},
    };
    auto exx = StoredExx();
    exx->Connect();
    for (const Case& c : cases) {
        const std::string path = office_->Folder() + c.name;
        {
            // The stream's own scope closes and flushes the file before Calc reads it.
            std::ofstream out(std::filesystem::u8path(path));
            out << c.content;
        }
        exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
        // A2 and B1 together show that both the line break and the separator were understood: with
        // the comma or the tab missed, "Номер" would not stand alone in B1.
        Variant cell = exx->Cells().Item(Variant(int32_t{2}), Variant(int32_t{1}));
        EXPECT_EQ(cell.OlePropertyGet("Value").AsText(), "Пётр") << c.name;
        EXPECT_EQ(exx->Cells().Item(Variant(int32_t{1}), Variant(int32_t{2})).OlePropertyGet("Value").AsText(), "Номер")
            << c.name;
        ASSERT_TRUE(office_->IsOpen(path)) << c.name;
        EXPECT_TRUE(office_->IsSpreadsheet(path)) << c.name;
    }
}

TEST_F(CalcServerTest, SecondConnectionAttachesToTheRunningOffice) {
    // Taken before either connection, so an office started by the first would be noticed as well
    // as one started by the second.
    const size_t started = office_->Server()->StartedProcesses().size();
    const std::string path = office_->Folder() + "/повтор.ods";
    office_->MakeWorkbook(path, {});
    auto first = StoredExx();
    first->Connect();
    first->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
    Write(*first, 1, 1, "первый");
    // Let go without SetVisible: "первый" must reach the sheet all the same. As the test asks for
    // no save, finding it at the end also shows that the second Open took up the loaded workbook
    // and did not read the file again.
    first.reset();

    auto second = StoredExx();
    second->Connect();
    EXPECT_EQ(office_->Server()->StartedProcesses().size(), started) << "no second office is started";
    second->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
    Write(*second, 1, 2, "второй");
    second->SetVisible(0, true);

    EXPECT_EQ(office_->Text(path, 1, 1), "первый");
    EXPECT_EQ(office_->Text(path, 1, 2), "второй");
}

TEST_F(CalcServerTest, CellsOutsideTheSheetAreRefusedAtTheirOwnCall) {
    const std::string path = office_->Folder() + "/границы.ods";
    office_->MakeWorkbook(path, {});
    auto exx = StoredExx();
    exx->Connect();
    EXPECT_THROW(exx->Cells(), EOleException) << "no workbook is open on this connection yet";
    exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
    // Rows and columns count from 1, so 0 is refused, and so is one past the last row (1048576) or
    // the last column (16384).
    const std::pair<int32_t, int32_t> outside[] = {{0, 1}, {1, 0}, {1048577, 1}, {1, 16385}};
    for (auto [row, column] : outside) {
        // No value is given here, so the exception has to come from asking for the cell.
        EXPECT_THROW(exx->Cells().Item(Variant(row), Variant(column)), EOleException) << row << ", " << column;
    }
    EXPECT_NO_THROW(Write(*exx, 1048576, 16384, "последняя"));
    exx->SetVisible(0, true);
    EXPECT_EQ(office_->Text(path, 1048576, 16384), "последняя");
}

TEST_F(CalcServerTest, WritesThatCannotLandAreRaisedByTheCallThatSendsThem) {
    const std::string path = office_->Folder() + "/закрытая.ods";
    office_->MakeWorkbook(path, {});
    auto exx = StoredExx();
    exx->Connect();
    exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
    Write(*exx, 1, 1, "a");
    // The workbook goes away under the report, as when the user closes it in Calc.
    office_->Close(path);
    // Outside the try on purpose of the check: this write must not throw, although its workbook is
    // gone. Written cells may wait until a later call sends them, and that call, SetVisible here,
    // has to report the loss.
    Write(*exx, 1, 2, "b");
    try {
        exx->SetVisible(0, true);
        FAIL() << "Visible reported success for cells that were not written";
    } catch (const EOleException& e) {
        EXPECT_NE(std::string(e.what()).find("LibreOffice Calc"), std::string::npos) << e.what();
    }
    // Read through the interface directly: the property must not have turned true before the cells
    // were sent.
    EXPECT_FALSE(exx->DefaultInterface()->Invoke(excel::kVisible, InvokeKind::PropertyGet, {}, 0).AsBool())
        << "the failed Visible left the application hidden";
}

TEST_F(CalcServerTest, AnOfficeThatWentAwayIsAnErrorAtTheNextCallAndIsLetGo) {
    struct Case {
        const char* what;
        std::function<void(TExcelApplication&, const std::string&)> call;
    };
    const Case cases[] = {
        {"Visible", [](TExcelApplication& exx, const std::string&) { exx.SetVisible(0, true); }},
        {"Workbooks.Open",
         [](TExcelApplication& exx, const std::string& path) {
             exx.Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
         }},
    };
    auto exx = StoredExx();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An office made for this round alone, so that it can be ended while office_ lives on.
        auto gone = std::make_unique<TestOffice>();
        // The file lies in the folder of the office that stays, not in that of the one about to
        // go.
        const std::string path = office_->Folder() + "/ушедшая " + c.what + ".ods";
        gone->MakeWorkbook(path, {});
        // In the second round exx still holds the application that died in the first, so this
        // Connect has to replace it.
        exx->Connect();
        exx->Workbooks().Open(Variant(path), OmittedOpenArguments(), 0);
        Write(*exx, 1, 1, "a");
        // Ends the office between a write and the next call, which is the one that must notice.
        gone.reset();
        try {
            c.call(*exx, path);
            ADD_FAILURE() << "a call into an office that is gone succeeded";
        } catch (const EOleException& e) {
            EXPECT_NE(std::string(e.what()).find("LibreOffice"), std::string::npos) << e.what();
        }
        // The failed call must leave the connection marked as dead, since the next Connect has to
        // tell it from a live one.
        EXPECT_TRUE(exx->DefaultInterface()->Disconnected());
    }

    // The next connect lets the dead application go and reaches a live office.
    office_->RegisterForExcel();
    // Now reaches office_, registered again just above, after the rounds with offices that went
    // away. The write below proves that the new connection works and is not merely reported as
    // live.
    exx->Connect();
    EXPECT_FALSE(exx->DefaultInterface()->Disconnected());
    const std::string next = office_->Folder() + "/следующая.ods";
    office_->MakeWorkbook(next, {});
    exx->Workbooks().Open(Variant(next), OmittedOpenArguments(), 0);
    Write(*exx, 1, 1, "снова");
    exx->SetVisible(0, true);
    EXPECT_EQ(office_->Text(next, 1, 1), "снова");
}
