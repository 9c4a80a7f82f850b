// Bad files through the real main window: each picked in the file dialog and then used for the
// connect, a table change and the report. Each is a message naming the file and what is wrong,
// the program goes on to a good file, and the bad file's bytes stay as they were.

#include "tests/forms/FormsFixture.h"
#include "tests/support/Registers.h"

#include "DamagedRegisters.h"
#include "FileChecks.h"
#include "Permissions.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "ui/db/DBGridModel.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using arsenal::test::BoxCount;
using arsenal::test::Boxes;
using arsenal::test::Click;
using arsenal::test::Dialogs;
using arsenal::test::MakeDamagedRegister;
using arsenal::test::Sha256;
using arsenal::ui::MsgButton;
using arsenal::ui::MsgIcon;
using arsenal::ui::ScriptedDialogs;

namespace {

// The ASSERT macros return from the function they stand in, so they need a void function and end
// only this helper: a caller goes on after a failed write, with the failure already recorded.
void WriteFile(const std::string& path, const QByteArray& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Gives fewer bytes when the file is shorter, and an empty array when it cannot be opened.
QByteArray Head(const std::string& path, qint64 bytes) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

class BadFilesTest : public arsenal::test::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        good_ = arsenal::test::MakeRegister(folder_, "good.mdb", arsenal::test::RegisterRows::Windows);
    }

    static int Rows() { return Form1->DBGrid1->Model()->rowCount(); }
    // Steps through the tables in the order 1, 2, 3, 1 and gives button 1 when none is checked.
    // The result is never the checked button, so clicking it really asks for another table.
    static TRadioButton* NextRadio() {
        if (Form1->RadioButton1->Checked()) {
            return Form1->RadioButton2;
        }
        return Form1->RadioButton2->Checked() ? Form1->RadioButton3 : Form1->RadioButton1;
    }

    // Exactly one error box was shown since the last look, naming the file and `what`.
    void ExpectOneError(const char* step, const std::string& path, const char* what) {
        SCOPED_TRACE(step);
        // The boxes are copied before the record is cleared, so the checks below still have them
        // while the next step starts counting from none. The size is asserted before the first
        // element is read.
        auto shown = Boxes();
        Dialogs().ClearRecord();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, MsgIcon::Error);
        EXPECT_TRUE(shown[0].text.contains(QString::fromStdString(path))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(what))) << shown[0].text.toStdString();
    }

    // Connects to the good file, chooses Guns (enabling the report) and checks the grid.
    void ConnectGood() {
        Dialogs().ClearRecord();
        Connect(good_);
        // The streamed part is evaluated only when the expectation fails, so Boxes()[0] is not
        // reached while the list is empty.
        EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text.toStdString();
        ASSERT_TRUE(Form1->ADOTable1->Active());
        EXPECT_GT(Rows(), 0);
    }

    arsenal::test::TempDir folder_;
    std::string good_;
};

// One way a file can be bad. `make` creates the file in the test's folder, where it may draw on
// the good one, and returns its path; `what` need only be a part of the message shown.
struct BadFile {
    const char* name;
    std::function<std::string(const arsenal::test::TempDir&, const std::string& good)> make;
    const char* what; // what the message says is wrong
};

TEST_F(BadFilesTest, EachIsAMessageNamingItAtConnectTableChangeAndReportAndTheNextGoodFileWorks) {
    std::vector<BadFile> cases = {
        {"missing", [](auto& d, auto&) { return d.Path("нет такого.mdb"); }, "не найден"},
        {"empty",
         [](auto& d, auto&) {
             std::string p = d.Path("empty.mdb");
             WriteFile(p, {});
             return p;
         },
         "слишком короткий"},
        {"text",
         [](auto& d, auto&) {
             std::string p = d.Path("notes.mdb");
             // The line takes 97 bytes in UTF-8, so twenty of them make 1940 bytes: the refusal
             // expected here is about the content, unlike the empty file's, which is about the
             // length.
             WriteFile(p, QByteArray("Список сотрудников на март: Иванов, Петрова, Сидоров.\n").repeated(20));
             return p;
         },
         "не является базой данных"},
        {"png",
         [](auto& d, auto&) {
             std::string p = d.Path("picture.mdb");
             WriteFile(p, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489") +
                              QByteArray(200, '\0'));
             return p;
         },
         "не является базой данных"},
        {"truncated sqlite",
         [](auto& d, auto& good) {
             std::string p = d.Path("truncated.mdb");
             // The start that identifies the format is kept and what follows the first 1024 bytes
             // is gone, so the file is expected to be called damaged rather than not a database.
             WriteFile(p, Head(good, 1024));
             return p;
         },
         "повреждён"},
        {"truncated access",
         [](auto& d, auto&) {
             // The header page of a Jet 4 file and one empty page: its catalogue is cut off.
             std::string p = d.Path("truncated-access.mdb");
             QByteArray bytes(8192, '\0');
             // The length is passed because the literal contains zero bytes and would otherwise
             // end at its first one. It is 4 + 15 + 1 = 20 bytes, the same as the range replaced,
             // so the array stays 8192 bytes long.
             bytes.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
             bytes[0x14] = 1;
             WriteFile(p, bytes);
             return p;
         },
         "повреждён"},
        {"sqlite without the tables",
         [](auto& d, auto&) {
             std::string p = d.Path("other.mdb");
             // A sound database that merely holds someone else's table, so the complaint has to be
             // about the missing table and not about damage.
             arsenal::test::ExecSql(p, "CREATE TABLE Pokupki (ID INTEGER PRIMARY KEY, Tovar TEXT);"
                                       "INSERT INTO Pokupki (Tovar) VALUES ('хлеб');");
             return p;
         },
         "нет таблицы"},
        {"folder",
         [](auto& d, auto&) {
             std::string p = d.Path("папка.mdb");
             QDir().mkpath(QString::fromStdString(p));
             return p;
         },
         "папка"},
    };
    // Damage that leaves most of the file readable: said at the connect, before any row shows.
    for (const arsenal::test::DamageCase& damage : arsenal::test::DamageCases()) {
        // The number is taken before the case is added: with the eight cases above, the first
        // damaged file is damaged-8.mdb, and no two share a name.
        const std::string file = "damaged-" + std::to_string(cases.size()) + ".mdb";
        cases.push_back({damage.name,
                         [damage, file](auto& d, auto&) { return MakeDamagedRegister(d, damage.damage, file); },
                         "повреждён"});
    }

    const std::string goodBefore = Sha256(good_);
    ConnectGood();
    // Guns is chosen before the loop because the report button has to be enabled for the report
    // step of every case.
    Form1->RadioButton2->Click();
    ASSERT_TRUE(Form1->Button2->Enabled());

    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is made only when its turn comes, and its checksum is taken before the program
        // first touches it.
        const std::string path = c.make(folder_, good_);
        const std::string before = Sha256(path);
        // The table the last good connect opened, which the label names.
        const QString label = Form1->Label3->Caption();
        EXPECT_EQ(label.toStdString(),
                  Form1->ADOTable1->TableName() == "guns" ? "Guns" : Form1->ADOTable1->TableName());
        Dialogs().ClearRecord();

        ConnectFailing(path);
        ExpectOneError("connect", path, c.what);
        EXPECT_FALSE(Form1->ADOTable1->Active());
        EXPECT_EQ(Rows(), 0);

        // The answer is lined up before the click, since the box comes up while the click is being
        // handled.
        Dialogs().Press(MsgButton::OK);
        NextRadio()->Click();
        ExpectOneError("table change", path, c.what);
        EXPECT_FALSE(Form1->ADOTable1->Active());
        EXPECT_EQ(Form1->Label3->Caption(), label);

        // The report's query fails before any file is asked for or the office is touched.
        Dialogs().Press(MsgButton::OK);
        Click(Form1->Button2);
        // Counted before ExpectOneError, which clears the record this count is read from.
        EXPECT_EQ(BoxCount(ScriptedDialogs::Kind::FileOpen), 0);
        ExpectOneError("report", path, c.what);
        EXPECT_FALSE(Form1->ADODataSet1->Active());

        EXPECT_EQ(Sha256(path), before) << "the bad file was changed";
        // Reconnecting shows that the failure left nothing behind, and gives the next case an open
        // table and a matching label to start from.
        ConnectGood();
    }
    EXPECT_EQ(Sha256(good_), goodBefore) << "browsing changed the good file";
}

TEST_F(BadFilesTest, ReadOnlyFileBrowsesAndAnEditIsRefusedSayingWhy) {
    std::string file = arsenal::test::MakeRegister(folder_, "readonly.mdb", arsenal::test::RegisterRows::Windows);
    // The mode is changed only after the register has been written, and the checksum is taken
    // after that, as the state the refused edit must preserve.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const std::string before = Sha256(file);
    Connect(file);
    ASSERT_TRUE(Boxes().empty());
    ASSERT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(Rows(), 3);
    Form1->RadioButton2->Click();
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(Form1->ADOTable1->CanModify());

    Click(Form1->Button4); // the record editor
    // Clears whatever opening the editor recorded, so the single error counted below belongs to
    // the add.
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::OK);
    Form2->Button3->Click(); // "Добавить"
    ExpectOneError("add", file, "только для чтения");
    // The refusal must come without leaving the table in the middle of an insert.
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(Sha256(file), before);
}

TEST_F(BadFilesTest, UnreadableFileIsAMessage) {
    arsenal::test::PermissionsApply permissions;
    // Mode 0 does not stop a process with the superuser's capability, which would open the file
    // and make the test fail for the wrong reason. Where that cannot be put aside, the test is
    // skipped.
    if (!permissions.Applied()) {
        GTEST_SKIP() << "the superuser's capability to read past permissions could not be put aside";
    }
    std::string file = arsenal::test::MakeRegister(folder_, "secret.mdb", arsenal::test::RegisterRows::Windows);
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    ConnectFailing(file);
    ExpectOneError("connect", file, "не удаётся прочитать: нет прав на его чтение");
    EXPECT_FALSE(Form1->ADOTable1->Active());
    ::chmod(file.c_str(), 0644);
    // The same window must still connect to a good file after the refusal.
    ConnectGood();
}

// The tables have the expected names but other columns. The grid and the report must take the
// fields from the file: two columns for Sotrudniki, and for Guns a report query with the single
// field Nomer.
TEST_F(BadFilesTest, TablesWithOtherFieldsBrowseAndTheReportReadsThem) {
    std::string file = folder_.Path("strange.mdb");
    arsenal::test::ExecSql(file, "CREATE TABLE Sotrudniki (Kod INTEGER PRIMARY KEY, Imya TEXT);"
                                 "CREATE TABLE Guns (Nomer TEXT);"
                                 "CREATE TABLE Kontrol (Kogda TEXT);"
                                 "INSERT INTO Sotrudniki (Imya) VALUES ('Иванов'), ('Петрова');"
                                 "INSERT INTO Guns VALUES ('001');");
    const std::string before = Sha256(file);
    Connect(file);
    ASSERT_TRUE(Boxes().empty());
    EXPECT_EQ(Form1->DBGrid1->Model()->columnCount(), 2);
    EXPECT_EQ(Rows(), 2);
    Form1->RadioButton2->Click();
    EXPECT_EQ(Rows(), 1);
    // The report runs its query, then asks for the workbook; cancelled, nothing more happens.
    Dialogs().CancelFile();
    Click(Form1->Button2);
    ASSERT_TRUE(Form1->ADODataSet1->Active());
    EXPECT_EQ(Form1->ADODataSet1->FieldCount(), 1);
    EXPECT_EQ(Form1->ADODataSet1->Fields(0)->FieldName(), "Nomer");
    EXPECT_EQ(Sha256(file), before);
}

// A semicolon separates the parts of a connection string, quotes delimit values and "Data Source="
// is itself a key. The folder and file names contain all of these, so the path survives only if it
// is quoted correctly wherever it is passed on.
TEST_F(BadFilesTest, PathWithSemicolonQuotesAndCyrillicIsOneFileEverywhere) {
    const std::string dir = folder_.Path("Отдел; \"кадры\" 'учёт'");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
    std::string file = dir + "/база;Data Source=x.mdb";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(good_), QString::fromStdString(file)));
    Connect(file);
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0].text.toStdString();
    ASSERT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(Rows(), 3);
    Form1->RadioButton3->Click();
    EXPECT_EQ(Rows(), 1);
    Dialogs().CancelFile();
    Click(Form1->Button2);
    ASSERT_TRUE(Form1->ADODataSet1->Active());
    // The report opens the same path through its own dataset, and must find the one row the grid
    // showed for the third table.
    EXPECT_EQ(Form1->ADODataSet1->RecordCount(), 1);
    // Nothing was created beside it under a name cut at the ';'.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/база")));
}

} // namespace
