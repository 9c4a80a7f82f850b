// Connecting and choosing the table through the real main window: the file picked in the
// scripted dialog, the radio buttons clicked, the grid and the navigator used, and every change
// checked in the database file through a second connection.

#include "tests/forms/FormsFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Registers.h"

#include "data/ConnectionString.h"
#include "forms/Unit1.h"
#include "ui/db/DBGridModel.h"

#include <QFile>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using arsenal::test::Click;
using arsenal::test::Dialogs;
using arsenal::test::FocusGrid;
using arsenal::test::Press;
using arsenal::test::QueryOne;
using arsenal::test::Type;
using arsenal::ui::MsgButton;
using arsenal::ui::MsgIcon;

namespace {

// Labels and masks alternate between the bars, so the order of the pairs matters as much as their
// text: the first test compares the whole string and expects index 1, the .mdb pair.
const QString kFilter =
    QStringLiteral("Microsoft DataBase|*.mdb|Excel Worksheet|*.xls|Picture file|*.jpg|Blocknot|*.txt|All files|*");

// GoogleTest builds a new fixture object for each test, so a test starts with its own folder and
// register, and edits or deletions made in one don't reach the next.
class ConnectTest : public arsenal::test::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        file_ = arsenal::test::MakeRegister(folder_, "chop.mdb", arsenal::test::RegisterRows::Windows);
    }

    // Goes through Click so that the form's change handler runs, which SetChecked doesn't do. A
    // click on a button that is already checked changes nothing, so tests that need the handler
    // must come from a different button.
    static void Choose(TRadioButton* radio) { radio->Click(); }

    // Counts what the grid shows, not what the file holds; it is 0 while the table is closed.
    static int Rows() { return Form1->DBGrid1->Model()->rowCount(); }
    // Row and column count from 0: in Sotrudniki column 0 is ID_S and column 1 is FIO.
    static QString Cell(int row, int column) { return Form1->DBGrid1->Model()->index(row, column).data().toString(); }
    // File dialogs are recorded along with message boxes, so this is the text of the latest dialog
    // of either kind. The empty check matters because back() on an empty record is undefined.
    static QString LastBox() { return Dialogs().Record().empty() ? QString() : Dialogs().Record().back().text; }

    // A connect to `file` with `radio` checked fails with an error naming `named`; the table stays
    // closed with the new settings, the label as it was.
    void ExpectConnectFails(const std::string& file, TRadioButton* radio, const char* named) {
        SCOPED_TRACE(named);
        radio->SetChecked(true); // from code: no handler runs
        // Read after the radio button is set and before the connect, so the comparison at the end
        // measures the connect alone.
        const QString label = Form1->Label3->Caption();
        ConnectFailing(file);
        EXPECT_EQ(Dialogs().Record().back().icon, MsgIcon::Error);
        // Case is ignored because the name in the message may be spelled differently from the
        // caller's: with RadioButton2 checked a connect asks for "guns", while a click on that
        // button asks for "Guns".
        EXPECT_TRUE(LastBox().contains(QString::fromUtf8(named), Qt::CaseInsensitive)) << LastBox().toStdString();
        EXPECT_FALSE(Form1->ADOTable1->Active());
        EXPECT_EQ(Rows(), 0);
        EXPECT_EQ(Form1->ADOTable1->ConnectionString(), arsenal::data::BuildConnectionString(file));
        EXPECT_EQ(Form1->Label3->Caption(), label);
    }

    arsenal::test::TempDir folder_;
    std::string file_;
};

} // namespace

TEST_F(ConnectTest, ConnectOpensTheCheckedTableAndTheRadioButtonsChooseAnother) {
    Connect(file_);
    ASSERT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(Form1->ADOTable1->TableName(), "Sotrudniki");
    const std::string connection = arsenal::data::BuildConnectionString(file_);
    // Searching backwards from position 0 can match only at the very start, so 0 means the string
    // begins with this prefix; anything else gives npos.
    EXPECT_EQ(connection.rfind("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", 0), 0u);
    EXPECT_EQ(Form1->ADOTable1->ConnectionString(), connection);
    EXPECT_EQ(Form1->ADODataSet1->ConnectionString(), connection);
    // The command dataset receives the connection string together with the table but isn't opened
    // by the connect.
    EXPECT_FALSE(Form1->ADODataSet1->Active());
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(Form1->DBGrid1->View()->currentIndex().row(), 0);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Иванов"));
    // The one entry is the file dialog itself. The assertion is fatal because the next lines index
    // into the record.
    ASSERT_EQ(Dialogs().Record().size(), 1u);
    EXPECT_EQ(Dialogs().Record()[0].request.filter, kFilter);
    EXPECT_EQ(Dialogs().Record()[0].request.filterIndex, 1);
    // The connect sets neither the table label nor the buttons.
    EXPECT_EQ(Form1->Label3->Caption(), QString());
    EXPECT_FALSE(Form1->Button2->Enabled());
    EXPECT_FALSE(Form1->Button4->Enabled());

    Choose(Form1->RadioButton1); // already checked: no handler runs
    EXPECT_EQ(Form1->Label3->Caption(), QString());
    EXPECT_FALSE(Form1->Button2->Enabled());

    // The order matters: RadioButton1 is checked at this point, so starting with RadioButton2
    // makes every click a real change. With RadioButton1 first, its click would run no handler and
    // the label would stay blank.
    const struct {
        TRadioButton* radio;
        const char* table;
        int columns;
        int rows;
    } choices[] = {
        {Form1->RadioButton2, "Guns", 4, 2},
        {Form1->RadioButton3, "Kontrol", 4, 1},
        {Form1->RadioButton1, "Sotrudniki", 5, 3},
    };
    for (const auto& c : choices) {
        Choose(c.radio);
        EXPECT_TRUE(Form1->ADOTable1->Active()) << c.table;
        EXPECT_EQ(Form1->ADOTable1->TableName(), c.table);
        EXPECT_EQ(Form1->Label3->Caption(), QString::fromLatin1(c.table));
        EXPECT_EQ(Form1->DBGrid1->Model()->columnCount(), c.columns) << c.table;
        EXPECT_EQ(Rows(), c.rows) << c.table;
        EXPECT_TRUE(Form1->Button1->Enabled() && Form1->Button2->Enabled() && Form1->Button4->Enabled());
    }
    EXPECT_EQ(Dialogs().Record().size(), 1u) << "no box besides the file dialog";
}

TEST_F(ConnectTest, RadioChangeBeforeConnectOnlySetsTheLabelAndTheButtons) {
    Choose(Form1->RadioButton3);
    EXPECT_FALSE(Form1->ADOTable1->Active());
    // With no connection the handler updates the label and the buttons, yet leaves the table
    // without a name.
    EXPECT_TRUE(Form1->ADOTable1->TableName().empty());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Kontrol"));
    EXPECT_TRUE(Form1->Button2->Enabled());
    EXPECT_TRUE(Form1->Button4->Enabled());
    // The cast relies on the navigator's enumerators running without gaps from 0 to
    // kNavigateButtonCount - 1.
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        EXPECT_FALSE(Form1->DBNavigator1->ButtonEnabled(static_cast<TNavigateBtn>(i))) << i;
    }
    EXPECT_TRUE(Dialogs().Record().empty());
}

TEST_F(ConnectTest, ConnectWhileGunsIsCheckedAsksForGunsInLowerCase) {
    Connect(file_);
    Choose(Form1->RadioButton3);
    Choose(Form1->RadioButton2);
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Guns"));
    Connect(file_);
    EXPECT_TRUE(Form1->ADOTable1->Active());
    // The comparison is case-sensitive on purpose: the connect writes "guns" where the radio click
    // wrote "Guns". The header and cell checks below show that both spellings reach the same
    // table.
    EXPECT_EQ(Form1->ADOTable1->TableName(), "guns");
    EXPECT_EQ(Form1->DBGrid1->Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Model_guns"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("МР-133"));
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Guns"));
}

TEST_F(ConnectTest, ConnectAgainToTheSameFileAnotherFileOrCancelled) {
    Connect(file_);
    Form1->DBNavigator1->BtnClick(nbLast);
    // RadioButton1 is already checked, so the test must leave it and return for the handler to
    // run. That fills the label and enables the buttons, which a connect alone doesn't do.
    Choose(Form1->RadioButton2);
    Choose(Form1->RadioButton1);
    const QString label = Form1->Label3->Caption();

    // The window's title names the file the clerk works in.
    EXPECT_EQ(Form1->Caption(), QStringLiteral("База данных — chop.mdb"));

    // The same file: the table reopens at its first row, the label and buttons stay.
    Connect(file_);
    EXPECT_EQ(Form1->ADOTable1->RecNo(), 1);
    EXPECT_EQ(Form1->Label3->Caption(), label);
    EXPECT_TRUE(Form1->Button2->Enabled());

    // Another file: the table and the command dataset both name it.
    const std::string other = arsenal::test::MakeRegister(folder_, "other.mdb", arsenal::test::RegisterRows::Windows);
    // Leaves one row of three, so a count of 1 after the connect can come only from other.mdb and
    // not from chop.mdb. Guns is untouched and still has its 2 rows for the radio change further
    // down.
    arsenal::test::ExecSql(other, "DELETE FROM Sotrudniki WHERE ID_S > 1");
    Connect(other);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Form1->ADODataSet1->ConnectionString(), arsenal::data::BuildConnectionString(other));
    EXPECT_EQ(Form1->Caption(), QStringLiteral("База данных — other.mdb"));

    // Cancelled: the table stays closed under the last connection, and a radio change opens it.
    Dialogs().CancelFile();
    // The scripted answer has to be queued before the click, because the dialog runs inside it.
    Click(Form1->Button1);
    EXPECT_FALSE(Form1->ADOTable1->Active());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Form1->ADOTable1->ConnectionString(), arsenal::data::BuildConnectionString(other));
    Choose(Form1->RadioButton2);
    EXPECT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Form1->Caption(), QStringLiteral("База данных — other.mdb"));

    // Each run started from the file and type of the last confirmed one.
    const auto& record = Dialogs().Record();
    // Four runs: chop.mdb, chop.mdb again, other.mdb and the cancelled one. Each starts from the
    // name confirmed before it, so entry 2, which went on to pick other.mdb, still opens on
    // chop.mdb.
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[1].request.fileName, QString::fromStdString(file_));
    EXPECT_EQ(record[2].request.fileName, QString::fromStdString(file_));
    EXPECT_EQ(record[3].request.fileName, QString::fromStdString(other));
    // The cancelled run didn't change the dialog's stored name.
    EXPECT_EQ(Form1->OpenDialog1->FileName(), QString::fromStdString(other));

    // Confirmed without a name: stopped as when cancelled.
    Dialogs().AnswerFile(QString());
    Click(Form1->Button1);
    EXPECT_FALSE(Form1->ADOTable1->Active());
    EXPECT_EQ(Form1->ADOTable1->ConnectionString(), arsenal::data::BuildConnectionString(other));
    // Shows how early the connect stopped: RadioButton2 is checked, so a connect carried through
    // would have renamed the table to "guns". The capital is left from the radio change.
    EXPECT_EQ(Form1->ADOTable1->TableName(), "Guns");
}

TEST_F(ConnectTest, FailedOpensAreShownAndLeaveTheTableClosed) {
    const std::string onlyStaff = folder_.Path("staff.mdb");
    // The file gets this single table, so choosing either of the other two radio buttons must fail
    // on a valid database.
    arsenal::test::ExecSql(onlyStaff, "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50));");
    const std::string text = folder_.Path("notes.txt");
    {
        // The inner block closes the file at its end, so the text is written out before the
        // connect tries to read it.
        QFile notes(QString::fromStdString(text));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("Не база данных, а заметки.\n");
    }
    const std::string missing = folder_.Path("нет такого.mdb");

    // The connect: the engine's message names what failed; the new settings stay.
    const struct {
        std::string file;
        TRadioButton* radio;
        const char* named;
    } connects[] = {
        {onlyStaff, Form1->RadioButton3, "Kontrol"},
        {text, Form1->RadioButton1, "notes.txt"},
        {missing, Form1->RadioButton1, "нет такого.mdb"},
    };
    for (const auto& c : connects) {
        ExpectConnectFails(c.file, c.radio, c.named);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing))) << "a missing file is never created";

    // A radio change to a table the file lacks: the label and the buttons keep their state.
    Form1->RadioButton1->SetChecked(true);
    Connect(onlyStaff);
    // Checked from code so that no handler tries to open Kontrol, which staff.mdb lacks. The click
    // on RadioButton1 that follows then counts as a change, opens Sotrudniki and sets the label.
    Form1->RadioButton3->SetChecked(true);
    Choose(Form1->RadioButton1);
    ASSERT_TRUE(Form1->ADOTable1->Active());
    ASSERT_EQ(Form1->Label3->Caption(), QStringLiteral("Sotrudniki"));
    // Queued ahead of the click, since the error box appears while the handler is still running.
    Dialogs().Press(MsgButton::OK);
    Choose(Form1->RadioButton2);
    EXPECT_TRUE(LastBox().contains(QStringLiteral("Guns"))) << LastBox().toStdString();
    EXPECT_FALSE(Form1->ADOTable1->Active());
    // The new name is already on the table although the open failed, while the label below still
    // shows the old one: the label follows a successful open, the name doesn't.
    EXPECT_EQ(Form1->ADOTable1->TableName(), "Guns");
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Sotrudniki"));
    EXPECT_TRUE(Form1->RadioButton2->Checked());
}

TEST_F(ConnectTest, AccessFileWithoutTheTableIsShownAndLeavesTheTableClosed) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    // Works on a copy in the test's own folder, so the shared fixture isn't the file being
    // connected to.
    ExpectConnectFails(arsenal::test::CopyFixture(folder_, "DateTestDatabase.mdb"), Form1->RadioButton2, "guns");
}

TEST_F(ConnectTest, EditsInTheMainWindowReachTheFileAndUnpostedOnesAreLost) {
    Connect(file_);
    FocusGrid(Form1->DBGrid1);
    // Moves from ID_S to FIO. Typing then edits that cell, and the Down key leaves the row, which
    // posts it to the file.
    Press(Qt::Key_Right);
    Type(QStringLiteral("Орлов"));
    Press(Qt::Key_Down);
    EXPECT_EQ(QueryOne(file_, "SELECT FIO FROM Sotrudniki WHERE ID_S = 1"), "Орлов");

    // A new row through the navigator, filled in the grid, posted with the navigator.
    Form1->DBNavigator1->BtnClick(nbInsert);
    FocusGrid(Form1->DBGrid1);
    // Home returns to the first column, so 40 goes into ID_S and Tab leads on to FIO.
    Press(Qt::Key_Home);
    Type(QStringLiteral("40"));
    Press(Qt::Key_Tab);
    Type(QStringLiteral("Попов"));
    Form1->DBNavigator1->BtnClick(nbPost);
    EXPECT_EQ(QueryOne(file_, "SELECT FIO FROM Sotrudniki WHERE ID_S = 40"), "Попов");

    // Deleting: Cancel keeps the row, OK deletes it, from the grid and from the navigator.
    const struct {
        bool grid;
        MsgButton answer;
        const char* count;
    } deletes[] = {
        {true, MsgButton::Cancel, "4"},
        {true, MsgButton::OK, "3"},
        {false, MsgButton::Cancel, "3"},
        {false, MsgButton::OK, "2"},
    };
    for (const auto& d : deletes) {
        Dialogs().Press(d.answer);
        if (d.grid) {
            FocusGrid(Form1->DBGrid1);
            Press(Qt::Key_Delete, Qt::ControlModifier);
        } else {
            Form1->DBNavigator1->BtnClick(nbDelete);
        }
        EXPECT_EQ(LastBox(), QStringLiteral("Delete record?"));
        EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki"), d.count);
        EXPECT_EQ(Rows(), std::stoi(d.count));
    }

    // A change not posted is lost by a radio change and by a connect.
    FocusGrid(Form1->DBGrid1);
    // Goes to the first row, then to FIO. No key afterwards leaves the row, so the typed name is
    // still unposted when the radio button changes the table.
    Press(Qt::Key_Home, Qt::ControlModifier);
    Press(Qt::Key_Right);
    Type(QStringLiteral("Лебедев"));
    Choose(Form1->RadioButton2);
    // The second unposted change is made through the dataset instead of the grid, and is dropped
    // by the connect rather than by a radio change.
    Form1->ADOTable1->Edit();
    Form1->ADOTable1->FieldByName("Model_guns")->SetAsString("ТОЗ-106");
    Connect(file_);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki WHERE FIO = 'Лебедев'"), "0");
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Guns WHERE Model_guns = 'ТОЗ-106'"), "0");
}

TEST_F(ConnectTest, GridKeepsEnterAndTheNavigatorPassesItToTheConnectButton) {
    Connect(file_);
    FocusGrid(Form1->DBGrid1);
    Press(Qt::Key_Return);
    // F2 opens the cell's editor, so the next Enter goes to the editor and the one after it to the
    // grid.
    Press(Qt::Key_F2);
    Press(Qt::Key_Return);
    EXPECT_EQ(Form1->ADOTable1->State(), dsEdit) << "Enter in the cell's editor writes the cell";
    Press(Qt::Key_Return);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse) << "Enter with no cell open posts the row";
    EXPECT_EQ(Dialogs().Record().size(), 1u) << "Enter in the grid opens no dialog";

    Form1->DBNavigator1->SetFocus();
    // Focus may arrive only after events are processed, and the key press below must find the
    // navigator focused; the wait runs the event loop until then or fails the test on timeout.
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->DBNavigator1->Focused(); }));
    Dialogs().CancelFile();
    Press(Qt::Key_Return);
    ASSERT_EQ(Dialogs().Record().size(), 2u);
    EXPECT_EQ(Dialogs().Record().back().kind, arsenal::ui::ScriptedDialogs::Kind::FileOpen);
    // The closed table confirms that Enter ran the connect itself: a cancelled connect leaves the
    // table closed.
    EXPECT_FALSE(Form1->ADOTable1->Active());
}
