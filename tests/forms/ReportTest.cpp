// "Отчет в Ecxel" through the real main window: a small SQLite file connected as the user does
// it, the recording server in place of the spreadsheet program, the scripted dialogs.

#include "tests/forms/FormsFixture.h"

#include "forms/Unit1.h"
#include "office/Apartment.h"
#include "office/ClassRegistry.h"
#include "tests/support/RecordingServer.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using arsenal::office::InvokeKind;
using arsenal::office::RecordedCall;
using arsenal::office::RecordingServer;
using arsenal::office::Variant;
using arsenal::test::BoxCount;
using arsenal::test::Click;
using arsenal::test::Dialogs;
using arsenal::test::Messages;
using arsenal::ui::MsgButton;
using arsenal::ui::ScriptedDialogs;

namespace {

// A table used twice: CreateSql stores it in the database and ExpectedWrites derives the sheet
// from it. Each row needs at least as many cells as there are fields, because ExpectedWrites
// indexes the rows by field.
struct Table {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows; // "NULL" is a missing value
};

// Makes an SQL string literal; a quote inside the text is doubled, so a'b becomes 'a''b'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return quoted + "'";
}

// Builds one CREATE TABLE and an INSERT per row. The field names are quoted, and every column is
// TEXT, so a value such as 1 comes back as the same text.
std::string CreateSql(const std::string& name, const Table& table) {
    std::string sql = "CREATE TABLE " + name + " (";
    for (size_t i = 0; i < table.fields.size(); ++i) {
        sql += (i ? ", " : "") + std::string("\"") + table.fields[i] + "\" TEXT";
    }
    sql += ");";
    for (const auto& row : table.rows) {
        sql += "INSERT INTO " + name + " VALUES (";
        for (size_t i = 0; i < row.size(); ++i) {
            // The word NULL goes in without quotes and becomes a real SQL null, so a table here
            // cannot hold that word as text.
            sql += (i ? ", " : "") + (row[i] == "NULL" ? row[i] : Quote(row[i]));
        }
        sql += ");";
    }
    return sql;
}

// The cell writes the report makes: the clearing, the header, the rows (A2 empty for no rows).
std::vector<std::tuple<int32_t, int32_t, std::string>> ExpectedWrites(const Table& table) {
    // The order of the entries matters, because ExpectCellWrites compares them with the recorded
    // calls one by one. The clearing of the 20 by 20 block always gives the first 400 entries, row
    // by row.
    std::vector<std::tuple<int32_t, int32_t, std::string>> writes;
    for (int32_t r = 1; r <= 20; ++r) {
        for (int32_t c = 1; c <= 20; ++c) {
            writes.emplace_back(r, c, "");
        }
    }
    for (size_t c = 0; c < table.fields.size(); ++c) {
        writes.emplace_back(1, static_cast<int32_t>(c + 1), table.fields[c]);
    }
    for (size_t r = 0; r < table.rows.size(); ++r) {
        for (size_t c = 0; c < table.fields.size(); ++c) {
            const std::string& v = table.rows[r][c];
            // Sheet rows count from 1 and the header takes the first, so data row 0 lands in sheet
            // row 2. A missing value is written as an empty text.
            writes.emplace_back(static_cast<int32_t>(r + 2), static_cast<int32_t>(c + 1), v == "NULL" ? "" : v);
        }
    }
    if (table.rows.empty()) {
        writes.emplace_back(2, 1, "");
    }
    return writes;
}

// Gives the calls as "object.member" texts, starting at index from and at most count of them. The
// range is cut at the end of the list, so a start beyond it gives an empty result and not an
// error.
std::vector<std::string> Members(const std::vector<RecordedCall>& calls, size_t from = 0, size_t count = 1000000) {
    std::vector<std::string> members;
    for (size_t i = from; i < calls.size() && i < from + count; ++i) {
        members.push_back(calls[i].object + "." + calls[i].member);
    }
    return members;
}

// Checks the calls from `at` on: one cell write per entry, each the same four calls.
void ExpectCellWrites(const std::vector<RecordedCall>& calls, size_t at,
                      const std::vector<std::tuple<int32_t, int32_t, std::string>>& writes) {
    // A failed assertion ends only this helper, not the test that called it. The length is checked
    // first because the loop indexes calls directly.
    ASSERT_GE(calls.size(), at + 4 * writes.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        const auto& [row, column, text] = writes[i];
        // Each write takes four calls, so with at = 6 the third write (i = 2) starts at call 14.
        size_t k = at + 4 * i;
        ASSERT_EQ(Members(calls, k, 4),
                  (std::vector<std::string>{"Application.Cells", "Range.Item", "Range.GetIDsOfNames", "Range.Value"}))
            << "cell write " << i;
        EXPECT_EQ(calls[k].kind, InvokeKind::PropertyGet);
        ASSERT_EQ(calls[k + 1].args, (std::vector<Variant>{Variant(row), Variant(column)})) << "cell write " << i;
        // The member is looked up by the name "value" before each put, so the lookup is repeated
        // for every cell.
        EXPECT_EQ(calls[k + 2].args, std::vector<Variant>{Variant("value")});
        EXPECT_EQ(calls[k + 3].kind, InvokeKind::PropertyPut);
        ASSERT_EQ(calls[k + 3].args, std::vector<Variant>{Variant(text)}) << "cell write " << i;
    }
}

// Adds a recording server, registered in place of Excel, to the windows of FormsTest. Tests
// connect with ConnectOpen, pick a table with Choose and press the report, then read the calls
// from server_.
class ReportTest : public arsenal::test::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        initialized_ = arsenal::office::InitializeApartment();
        server_ = RecordingServer::Create();
        server_->RegisterForExcel();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override {
        // The windows go first: destroying them releases the connection to the server, so the
        // check below covers that release as well. The apartment is left last, and only if this
        // test initialised it.
        FormsTest::TearDown();
        // The end of the program lets go of the application without telling it to quit.
        EXPECT_FALSE(server_->QuitCalled());
        arsenal::office::RestoreDefaultRegistrations();
        if (initialized_) {
            arsenal::office::UninitializeApartment();
        }
    }

    std::string Database(const Table& guns, const Table& kontrol = {{"ID_K"}, {{"1"}}}) {
        // The counter gives each call a new file, so a test that needs two databases does not run
        // CREATE TABLE on tables that already exist.
        const std::string path = dir_.filePath(QStringLiteral("база %1.db").arg(++databases_)).toStdString();
        arsenal::test::ExecSql(path, CreateSql("Sotrudniki", {{"ID_S", "FIO"}, {{"1", "Петров"}}}) +
                                         CreateSql("Guns", guns) + CreateSql("Kontrol", kontrol));
        return path;
    }

    // Connected, the table open.
    void ConnectOpen(const std::string& path) {
        Connect(path);
        ASSERT_TRUE(Form1->ADOTable1->Active());
    }
    void Choose(TRadioButton* radio) { Click(radio); }
    void PressReport() { Click(Form1->Button2); }

    bool initialized_ = false;
    std::shared_ptr<RecordingServer> server_;
    QTemporaryDir dir_;
    int databases_ = 0;
};

struct Shape {
    const char* name;
    int fields;
    int rows;
};

void PrintTo(const Shape& shape, std::ostream* os) {
    *os << shape.name << " (" << shape.fields << " fields, " << shape.rows << " rows)";
}

class ReportShapeTest : public ReportTest, public ::testing::WithParamInterface<Shape> {};

// Builds a table with an identifier column and two special cells: a text that looks like a formula
// and a missing value. MakeTable(3, 2) has the rows "1", "=1+1", "Макаров 1.3" and "2", "Макаров
// 2.2", "NULL". A shape with fewer than two rows has no missing value.
Table MakeTable(int fields, int rows) {
    Table table;
    for (int f = 1; f <= fields; ++f) {
        table.fields.push_back(f == 1 ? "ID_G" : "Поле" + std::to_string(f));
    }
    for (int r = 1; r <= rows; ++r) {
        std::vector<std::string> row;
        for (int f = 1; f <= fields; ++f) {
            if (f == 1) {
                row.push_back(std::to_string(r));
            } else if (f == 2 && r == 1) {
                row.push_back("=1+1");
            } else if (f == 3 && r == 2) {
                row.push_back("NULL");
            } else {
                row.push_back("Макаров " + std::to_string(r) + "." + std::to_string(f));
            }
        }
        table.rows.push_back(row);
    }
    return table;
}

} // namespace

TEST_P(ReportShapeTest, WritesEveryCellOneByOneThenShowsTheWorkbook) {
    const Table guns = MakeTable(GetParam().fields, GetParam().rows);
    ConnectOpen(Database(guns));
    Choose(Form1->RadioButton2);
    const QString workbook = dir_.filePath(QStringLiteral("отчёт.xls"));
    // Cell 21, 21 lies just outside the cleared block and has to survive; 20, 20 is its last cell
    // and has to be emptied. Both are checked at the end of the test.
    server_->Seed(workbook.toStdString(), 21, 21, "вне блока");
    server_->Seed(workbook.toStdString(), 20, 20, "в блоке");
    Dialogs().ClearRecord();
    Dialogs().AnswerFile(workbook);
    PressReport();

    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
    const std::vector<RecordedCall>& calls = server_->Calls();
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(Members(calls, 0, 6),
              (std::vector<std::string>{"Factory.GetActiveObject", "Factory.CreateInstance", "Application.Advise",
                                        "Application.Workbooks", "Workbooks.Open", "Application.ScreenUpdating"}));
    // Open is called with all 13 of its arguments, of which only the first, the file name, has a
    // value.
    std::vector<Variant> openArgs(13, Variant::Omitted());
    openArgs[0] = Variant(workbook.toStdString());
    EXPECT_EQ(calls[4].args, openArgs);
    EXPECT_EQ(calls[4].lcid, 0);
    EXPECT_EQ(calls[5].args, std::vector<Variant>{Variant(true)});
    EXPECT_EQ(calls[5].kind, InvokeKind::PropertyPut);

    const auto writes = ExpectedWrites(guns);
    const size_t F = guns.fields.size(), R = guns.rows.size();
    // Three fields and two rows give 400 + 3 + 6 = 409 writes; four fields and no rows give 400 +
    // 4 + 1 = 405, the last one being the empty A2.
    EXPECT_EQ(writes.size(), R > 0 ? 400 + F + R * F : 400 + F + 1);
    // The cell writes start at index 6, right after the six calls checked above.
    ExpectCellWrites(calls, 6, writes);
    // The exact total leaves room for nothing but the final Visible call: 409 writes make 6 + 1636
    // + 1 = 1643 calls.
    ASSERT_EQ(calls.size(), 6 + 4 * writes.size() + 1);
    EXPECT_EQ(Members(calls, calls.size() - 1), std::vector<std::string>{"Application.Visible"});
    EXPECT_EQ(calls.back().args, std::vector<Variant>{Variant(true)});
    EXPECT_TRUE(server_->Visible());

    EXPECT_EQ(server_->Cell(21, 21), "вне блока");
    EXPECT_EQ(server_->Cell(20, 20), std::nullopt);
    EXPECT_TRUE(Form1->ADODataSet1->Active());
    EXPECT_EQ(Form1->ADODataSet1->CommandText(), "SELECT * FROM Guns");
    EXPECT_EQ(BoxCount(ScriptedDialogs::Kind::FileOpen), 1);
}

// The two large shapes reach beyond the cleared block: 23 fields end in column 23, and 25 rows end
// in sheet row 26. Neither touches cell 21, 21, which the test expects to keep.
INSTANTIATE_TEST_SUITE_P(Tables, ReportShapeTest,
                         ::testing::Values(Shape{"ThreeFieldsTwoRows", 3, 2}, Shape{"OneRow", 4, 1},
                                           Shape{"NoRows", 4, 0}, Shape{"MoreThan20Fields", 23, 2},
                                           Shape{"MoreThan19Rows", 3, 25}),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

TEST_F(ReportTest, CancelledDialogLeavesTheQueryOpenAndTheServerUntouched) {
    ConnectOpen(Database(MakeTable(3, 2)));
    Choose(Form1->RadioButton2);
    // A cancelled dialog and an accepted one with an empty name must have the same result.
    for (bool emptyName : {false, true}) {
        Dialogs().ClearRecord();
        if (emptyName) {
            Dialogs().AnswerFile(QString());
        } else {
            Dialogs().CancelFile();
        }
        PressReport();
        EXPECT_EQ(BoxCount(ScriptedDialogs::Kind::FileOpen), 1);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
        // The streamed part is evaluated only when the check fails, that is when there is at least
        // one call, so front() is never used on an empty list.
        EXPECT_TRUE(server_->Calls().empty()) << server_->Calls().front().Describe();
        EXPECT_TRUE(Form1->ADODataSet1->Active());
        EXPECT_EQ(Form1->ADODataSet1->CommandText(), "SELECT * FROM Guns");
    }
}

TEST_F(ReportTest, BeforeAnyConnectionTheQueryFailsAndNothingElseHappens) {
    Choose(Form1->RadioButton2);
    // Choosing Guns enables the report even without a connection, so the failure has to come from
    // the query itself.
    ASSERT_TRUE(Form1->Button2->Enabled());
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::OK);
    PressReport();
    ASSERT_EQ(Messages().size(), 1);
    // The query is opened before the file is asked for, so its failure leaves the file dialog
    // unshown and the server untouched.
    EXPECT_EQ(BoxCount(ScriptedDialogs::Kind::FileOpen), 0);
    EXPECT_TRUE(server_->Calls().empty());
    EXPECT_FALSE(Form1->ADODataSet1->Active());
    // The command text is already set when opening fails, so it names the chosen table although
    // the data set is closed.
    EXPECT_EQ(Form1->ADODataSet1->CommandText(), "SELECT * FROM Guns");
    EXPECT_FALSE(Form1->EXX->Connected());
}

TEST_F(ReportTest, SecondReportReusesTheConnectionAndFollowsTheNewTable) {
    const Table kontrol{{"ID_K", "Data"}, {{"1", "01.02.2024"}, {"2", "NULL"}}};
    ConnectOpen(Database(MakeTable(3, 2), kontrol));
    Choose(Form1->RadioButton2);
    const QString workbook = dir_.filePath(QStringLiteral("книга.xlsx"));
    Dialogs().AnswerFile(workbook);
    PressReport();
    ASSERT_TRUE(Form1->EXX->Connected());

    Choose(Form1->RadioButton3);
    // The log is emptied so that the indexes below count from the start of the second report.
    server_->ClearCalls();
    Dialogs().ClearRecord();
    Dialogs().AnswerFile(workbook);
    PressReport();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
    EXPECT_EQ(Form1->ADODataSet1->CommandText(), "SELECT * FROM Kontrol");
    const std::vector<RecordedCall>& calls = server_->Calls();
    // The three connecting calls of a first report (GetActiveObject, CreateInstance and Advise)
    // are absent, so the cell writes start at index 3 instead of 6.
    EXPECT_EQ(Members(calls, 0, 3),
              (std::vector<std::string>{"Application.Workbooks", "Workbooks.Open", "Application.ScreenUpdating"}));
    ExpectCellWrites(calls, 3, ExpectedWrites(kontrol));
    EXPECT_EQ(Members(calls, calls.size() - 1), std::vector<std::string>{"Application.Visible"});
    EXPECT_EQ(server_->InstancesCreated(), 1);
}

TEST_F(ReportTest, FailuresEndTheReportAtTheFailingCall) {
    struct Case {
        const char* name;
        bool failOpen;
        // Counts value writes from 1. The first 400 clear the block, so 403 is the third header
        // cell.
        int failingPut; // 0: none
        size_t callsAfterOpen;
    };
    const Case cases[] = {
        {"the workbook does not open", true, 0, 0},
        {"a cell of the header is refused", false, 403, 4 * 403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new server with an empty log and no failure set by the case before.
        // Disconnecting EXX makes the next report connect again, to the server just registered.
        server_ = RecordingServer::Create();
        server_->RegisterForExcel();
        Form1->EXX->Disconnect();
        ConnectOpen(Database(MakeTable(3, 2)));
        Choose(Form1->RadioButton2);
        const QString workbook = dir_.filePath(QStringLiteral("картинка.jpg"));
        if (c.failOpen) {
            server_->FailOpen(workbook.toStdString(), "Не удаётся открыть файл картинка.jpg");
        } else {
            server_->FailValuePut(c.failingPut, "Ячейка защищена");
        }
        Dialogs().ClearRecord();
        Dialogs().AnswerFile(workbook);
        Dialogs().Press(MsgButton::OK);
        PressReport();

        ASSERT_EQ(Messages().size(), 1);
        // The box shows the server's text with a full stop added at the end.
        EXPECT_EQ(Messages().front(), c.failOpen ? QStringLiteral("Не удаётся открыть файл картинка.jpg.")
                                                 : QStringLiteral("Ячейка защищена."));
        const std::vector<RecordedCall>& calls = server_->Calls();
        // Index 3 skips the three calls that set up the connection.
        EXPECT_EQ(Members(calls, 3, 2), (std::vector<std::string>{"Application.Workbooks", "Workbooks.Open"}));
        // Five calls lead up to and include Open. The refused cell adds ScreenUpdating and 4 * 403
        // = 1612 calls, 1618 in all; the refused put is itself recorded, and nothing follows it.
        EXPECT_EQ(calls.size(), 5 + (c.failOpen ? 0 : 1 + c.callsAfterOpen));
        EXPECT_FALSE(server_->Visible());
        EXPECT_TRUE(Form1->EXX->Connected()) << "the connection stays";
        if (!c.failOpen) {
            // The second header cell was write 402, the last one to succeed. The third was already
            // cleared and stays empty.
            EXPECT_EQ(server_->Cell(1, 2), "Поле2") << "cells written before the failure stay";
            EXPECT_EQ(server_->Cell(1, 3), std::nullopt);
        }
    }
}

TEST_F(ReportTest, EndOfTheProgramReleasesTheApplicationWithoutQuit) {
    ConnectOpen(Database(MakeTable(2, 1)));
    Choose(Form1->RadioButton2);
    Dialogs().AnswerFile(dir_.filePath(QStringLiteral("итог.ods")));
    PressReport();
    // Only the calls made while the windows are destroyed are of interest, so those of the report
    // are dropped first.
    server_->ClearCalls();
    // The windows are destroyed inside the test so that the log can be read afterwards; TearDown
    // calls DestroyForms once more.
    Application->DestroyForms();
    EXPECT_EQ(Members(server_->Calls()), std::vector<std::string>{"Application.Unadvise"});
    EXPECT_TRUE(server_->Visible());
}

// Reads the settings EXX was given by the stored layout, with no report run. AutoQuit matters
// most, since TearDown requires after each test that the application was not told to quit.
TEST_F(ReportTest, ExxIsOnTheMainWindowWithItsStoredSettingsAndUnconnected) {
    ASSERT_NE(Form1->EXX, nullptr);
    EXPECT_EQ(Form1->EXX->Owner(), Form1);
    EXPECT_EQ(Form1->EXX->Name(), "EXX");
    EXPECT_FALSE(Form1->EXX->AutoConnect());
    EXPECT_EQ(Form1->EXX->ConnectKind(), ckRunningOrNew);
    EXPECT_FALSE(Form1->EXX->AutoQuit()) << "the component's own default is to quit";
    EXPECT_FALSE(Form1->EXX->Connected());
    EXPECT_TRUE(server_->Calls().empty());
}
