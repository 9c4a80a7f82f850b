// The windows on the register on a server, as a clerk uses them: connected through a link file
// from the main window, the three tables browsed, edits in the grid and the record editor stored
// on the server, a row another clerk changed refused, a viewer who cannot start editing, the
// masked password box, a link holding a password refused, the three searches and the report.

#include "tests/forms/ServerWindowFixture.h"

#include "data/ADODataSet.h"
#include "data/pg/LinkState.h"
#include "forms/SearchResults.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "office/Apartment.h"
#include "office/ClassRegistry.h"
#include "tests/support/RecordingServer.h"
#include "ui/Application.h"
#include "ui/db/DBEdit.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBNavigator.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using arsenal::test::BoxCount;
using arsenal::test::Click;
using arsenal::test::Column;
using arsenal::test::Dialogs;
using arsenal::test::FocusGrid;
using arsenal::test::Messages;
using arsenal::test::Press;
using arsenal::test::ReplaceInBox;
using arsenal::test::ServerWindowTest;
using arsenal::test::Type;
using arsenal::ui::MsgButton;
using arsenal::ui::ScriptedDialogs;

namespace {

// Turns UTF-8 bytes into a QString at run time. QStringLiteral takes only a literal, while this
// also accepts a const char* held elsewhere, such as kKeeperPassword or the `typed` member of the
// search tables below.
QString Q(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST_F(ServerWindowTest, ConnectsThroughALinkAndBrowsesTheThreeTables) {
    Connect(Link("clerk"));
    ASSERT_TRUE(Form1->ADOTable1->Active()) << Messages().join("; ").toStdString();
    // Grid columns count from 0 and column 0 is the key, so 1 is FIO here; in Guns, 2 is the
    // number whose header is checked below.
    EXPECT_EQ(Column(Form1->DBGrid1, 1),
              (QStringList{Q("Иванов Иван Иванович"), Q("Петрова Ольга Сергеевна"), Q("Сидоров Пётр Ильич")}));
    Click(Form1->RadioButton2);
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Guns"));
    EXPECT_EQ(Column(Form1->DBGrid1, 2), (QStringList{Q("ИЛ 001"), Q("ИЛ 002"), Q("ИЛ 003")}));
    EXPECT_EQ(Form1->DBGrid1->Model()->headerData(2, Qt::Horizontal).toString(), Q("№_Identifick"));
    Click(Form1->RadioButton3);
    ASSERT_EQ(Form1->DBGrid1->Model()->columnCount(), 4) << "the hidden key is not shown";
    // A time of midnight is left out of the text: the second row was taken on 02.03.2026 at 00:00
    // and shows the day alone, while 08:00 in the first is written in full.
    EXPECT_EQ(Column(Form1->DBGrid1, 2), (QStringList{Q("01.03.2026 08:00:00"), Q("02.03.2026")}));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
}

TEST_F(ServerWindowTest, AHeaderClickSortsTheServersRowsAndFindAndTheFilterWorkThere) {
    // Row 4 repeats the FIO of row 2 to make a tie for the sort. The two phones, one NULL and one
    // an empty string, are there for the filter at the end.
    Other().Exec("INSERT INTO \"Sotrudniki\" (\"ID_S\", \"FIO\", \"Telefon\") VALUES "
                 "(4, 'Петрова Ольга Сергеевна', NULL), (5, 'Абрамов Ёжик', '')");
    Connect(Link("clerk"));
    ASSERT_TRUE(Form1->ADOTable1->Active()) << Messages().join("; ").toStdString();
    // Makes ID_S 4 current while the rows are still in the key's order, so that the checks after
    // the sort can tell whether the current record followed its row or stayed at its old position.
    Form1->ADOTable1->SetRecNo(4);
    arsenal::test::ClickColumnTitle(Form1->DBGrid1, 1);
    // The first click sorts ascending, the second turns the same column to descending.
    arsenal::test::ClickColumnTitle(Form1->DBGrid1, 1);
    // Descending by FIO, the two Петровы in the key's order; the row stays current.
    EXPECT_EQ(Column(Form1->DBGrid1, 0), (QStringList{"3", "2", "4", "1", "5"}));
    EXPECT_EQ(Form1->ADOTable1->FieldByName("ID_S")->AsString(), "4");
    // Rows of the model count from 0: in 3, 2, 4, 1, 5 the record with ID_S 4 stands at row 2.
    EXPECT_EQ(Form1->DBGrid1->Model()->CurrentRow(), 2);
    // Found by the server, from the current row on, in the column of the current cell.
    FocusGrid(Form1->DBGrid1);
    QTableView* view = Form1->DBGrid1->View();
    view->setCurrentIndex(view->model()->index(0, 1));
    // The match ignores case and may begin inside the text: "ЁЖ" is found in "Абрамов Ёжик", the
    // last row of this order, so the search has to pass over the four rows before it.
    EXPECT_EQ(Form1->ADOTable1->FindRecord("FIO", "ЁЖ", false), TFindResult::Found);
    EXPECT_EQ(Form1->ADOTable1->FieldByName("ID_S")->AsString(), "5");
    // The telephones missing and empty both are empty.
    view->setCurrentIndex(view->model()->index(2, 2));
    // The filter takes its value from the current cell. Row 2, column 2 is the phone of ID_S 4,
    // which is NULL, yet row 5 with its empty string must stay as well.
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Column(Form1->DBGrid1, 0), (QStringList{"3", "4", "5"}));
    EXPECT_EQ(Form1->ADOTable1->RecordCount(), 3);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
}

TEST_F(ServerWindowTest, EditsInTheGridAndTheRecordEditorAreStoredOnTheServer) {
    Connect(Link("clerk"));
    FocusGrid(Form1->DBGrid1);
    Press(Qt::Key_Down);
    Press(Qt::Key_Right);
    Type(Q("Петрова-Орлова Ольга"));
    // Leaving the row is what posts it. Stored reads over another connection, so it sees the new
    // name only once the post has been committed.
    Press(Qt::Key_Down);
    EXPECT_EQ(Stored("SELECT \"FIO\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 2"), "Петрова-Орлова Ольга");

    // The log through the record editor: "Добавить", the fields typed, "Сохранить".
    Click(Form1->RadioButton3);
    Click(Form1->Button4);
    ASSERT_TRUE(arsenal::test::WaitUntilActive(Form2));
    Click(Form2->Button3);
    ReplaceInBox(Form2->DBEdit1, QStringLiteral("3"));
    ReplaceInBox(Form2->DBEdit2, QStringLiteral("3"));
    // The date is typed day first and without seconds; the query below finds it as 2026-12-14
    // 08:00, so a swap of day and month or a lost hour would give a count of 0.
    ReplaceInBox(Form2->DBEdit3, QStringLiteral("14.12.2026 08:00"));
    Click(Form2->Button1);
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Kontrol\" WHERE \"ID_S\" = 3 AND \"Date_take\" = '2026-12-14 08:00'"),
              "1");
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    // And an edit of the new row: its key came from the server.
    ReplaceInBox(Form2->DBEdit4, QStringLiteral("14.12.2026 20:00"));
    Click(Form2->Button1);
    EXPECT_EQ(Stored("SELECT \"Date_put\"::text FROM \"Kontrol\" WHERE \"ID_S\" = 3"), "2026-12-14 20:00:00");
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
}

// The server's references say what the log's numbers are: the names beside them, the rows chosen
// by part of the name, and a number no employee has refused by the field.
TEST_F(ServerWindowTest, TheLogShowsNamesBesideTheNumbersAndTakesARowChosenByName) {
    Connect(Link("clerk"));
    // A paint asks the server nothing: the names are read after it, and drawn then.
    TDBGrid* grid = Form1->DBGrid1;
    // Asks again until the name has arrived or two seconds have passed. The result of the wait is
    // dropped on purpose: if no name came, the empty string fails the caller's comparison, which
    // shows the name expected.
    const auto nameBeside = [grid](int row, int column) {
        (void)QTest::qWaitFor([&] { return !grid->NameBeside(row, column).isEmpty(); }, 2000);
        return grid->NameBeside(row, column);
    };
    Click(Form1->RadioButton2);
    EXPECT_EQ(nameBeside(0, 3), Q("Иванов Иван Иванович"));
    Click(Form1->RadioButton3);
    EXPECT_EQ(nameBeside(0, 0), Q("Иванов Иван Иванович"));
    // The name beside a gun's number is put together from two fields, the model and the
    // identification number, which is why the typed words further down may come from either.
    EXPECT_EQ(nameBeside(1, 1), Q("МР-133, ИЛ 002"));

    FocusGrid(grid);
    // Starts on ID_S of the second log row, the one taken on 2026-03-02; the query after the post
    // finds it again by that date.
    grid->View()->setCurrentIndex(grid->Model()->index(1, 0));
    Type(Q("сидор"));
    Press(Qt::Key_Return);   // the row taken from the list; on to ID_G
    Type(Q("сайга ил 003")); // words of the model and of the number
    Press(Qt::Key_Return);
    Press(Qt::Key_Return); // the row posted
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
    // Both references were replaced by the numbers behind the chosen names: "сидор" gave employee
    // 3 and "сайга ил 003" gave gun 3, hence 3/3.
    EXPECT_EQ(Stored("SELECT \"ID_S\" || '/' || \"ID_G\" FROM \"Kontrol\" WHERE \"Date_take\" = '2026-03-02'"), "3/3");
    EXPECT_EQ(nameBeside(1, 1), Q("Сайга-410К, ИЛ 003"));

    FocusGrid(grid);
    grid->View()->setCurrentIndex(grid->Model()->index(1, 0));
    Type(Q("44"));
    // The answer is queued before the key that brings up the message, because the box opens and is
    // answered while Press is still running.
    Dialogs().Press(MsgButton::OK);
    Press(Qt::Key_Return);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(
        Messages()[0],
        Q("Поле \"ID_S\" может ссылаться только на строку таблицы \"Sotrudniki\", а строки с ID_S = 44 в ней нет."));
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
}

TEST_F(ServerWindowTest, ARowAnotherClerkChangedIsRefusedAndRefreshShowsTheirs) {
    Connect(Link("clerk"));
    FocusGrid(Form1->DBGrid1);
    Press(Qt::Key_Right);
    Type(Q("Иванов (мой)"));
    // The other clerk's update falls between the typing and the post, so the row the window read
    // earlier no longer matches the stored one when nbPost sends it.
    Other().Exec("UPDATE \"Sotrudniki\" SET \"FIO\" = 'Иванов (другого)' WHERE \"ID_S\" = 1");
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::OK);
    Form1->DBNavigator1->BtnClick(nbPost);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(Q("изменила другая программа или другой пользователь")))
        << Messages()[0].toStdString();
    // A refused post loses nothing on either side: the record stays in edit with this clerk's
    // text, and the server keeps the other clerk's.
    EXPECT_EQ(Form1->ADOTable1->State(), dsEdit);
    EXPECT_EQ(Form1->ADOTable1->FieldByName("FIO")->AsString(), "Иванов (мой)");
    EXPECT_EQ(Stored("SELECT \"FIO\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 1"), "Иванов (другого)");
    // The clerk's own text is dropped first; the refresh then reads the rows again and brings the
    // other clerk's name into the grid.
    Form1->DBNavigator1->BtnClick(nbCancel);
    Form1->DBNavigator1->BtnClick(nbRefresh);
    EXPECT_EQ(Column(Form1->DBGrid1, 1)[0], Q("Иванов (другого)"));
}

// A clerk allowed to change only the phone: typing into another field says why, in the grid and
// in the record editor, and the reason is on the field beforehand; the phone is stored.
TEST_F(ServerWindowTest, AFieldTheClerkHasNoRightToChangeSaysWhyOnTheField) {
    // A PostgreSQL role belongs to the whole server, so it is created through Server(), while the
    // grants concern tables and run in this test's own database.
    Server().CreateRole("phones");
    // UPDATE is granted on the one column only. SELECT on Guns is needed too, because the test
    // switches to that table and back before it opens the editor.
    Other().Exec("GRANT SELECT, UPDATE (\"Telefon\") ON \"Sotrudniki\" TO phones; GRANT SELECT ON \"Guns\" TO phones");
    Connect(Link("phones", "phones.mdb"));
    const QString why = Q("нет права изменять поле \"FIO\"");
    QAbstractItemModel* cells = Form1->DBGrid1->View()->model();
    // Column 1 is FIO and must carry the reason before anything is typed; column 2 is Telefon,
    // which this role may change, so its tooltip stays empty.
    EXPECT_TRUE(cells->data(cells->index(0, 1), Qt::ToolTipRole).toString().contains(why));
    EXPECT_TRUE(cells->data(cells->index(0, 2), Qt::ToolTipRole).toString().isEmpty());
    FocusGrid(Form1->DBGrid1);
    Press(Qt::Key_Right);
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::OK);
    Type(Q("Ч")); // the first key says it
    ASSERT_EQ(Messages().size(), 1) << Messages().join(" | ").toStdString();
    EXPECT_TRUE(Messages()[0].contains(why)) << Messages()[0].toStdString();
    // The refused key did not start an edit, so the move to the phone that follows leaves no
    // half-changed row behind.
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    Press(Qt::Key_Right);
    Type(Q("+7 (912) 333-33-33"));
    Press(Qt::Key_Down);
    EXPECT_EQ(Stored("SELECT \"Telefon\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 1"), "+7 (912) 333-33-33");
    EXPECT_EQ(Stored("SELECT \"FIO\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 1"), "Иванов Иван Иванович");

    // The editor opens once a table is chosen: Guns, then Sotrudniki again.
    Click(Form1->RadioButton2);
    Click(Form1->RadioButton1);
    Click(Form1->Button4);
    ASSERT_TRUE(arsenal::test::WaitUntilActive(Form2));
    EXPECT_TRUE(Form2->DBEdit2->LineEdit()->toolTip().contains(why));
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::OK);
    ReplaceInBox(Form2->DBEdit2, Q("Ч"));
    ASSERT_EQ(Messages().size(), 1) << Messages().join(" | ").toStdString();
    EXPECT_TRUE(Messages()[0].contains(why)) << Messages()[0].toStdString();
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Sotrudniki\" WHERE \"FIO\" LIKE 'Ч%'"), "0");
}

TEST_F(ServerWindowTest, AViewerBrowsesAndSearchesButCannotStartEditing) {
    Connect(Link("viewer", "viewer.mdb"));
    ASSERT_TRUE(Form1->ADOTable1->Active());
    EXPECT_FALSE(Form1->ADOTable1->CanModify());
    // The buttons that would change rows are off, while moving with nbNext, checked after the
    // loop, stays possible.
    for (TNavigateBtn b : {nbInsert, nbDelete, nbEdit}) {
        EXPECT_FALSE(Form1->DBNavigator1->ButtonEnabled(b)) << b;
    }
    EXPECT_TRUE(Form1->DBNavigator1->ButtonEnabled(nbNext));
    FocusGrid(Form1->DBGrid1);
    Press(Qt::Key_Right);
    Type(Q("Чужой"));
    Press(Qt::Key_Down);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Sotrudniki\" WHERE \"FIO\" LIKE '%Чужой%'"), "0");
    // "Добавить" says why.
    Click(Form1->RadioButton2);
    Click(Form1->Button4);
    // The record is cleared after the typing and the opening of the editor, so the single message
    // counted below can only come from "Добавить".
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::OK);
    Click(Form2->Button3);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(Q("Пользователь \"viewer\" может только читать таблицу \"Guns\"")))
        << Messages()[0].toStdString();
    // Searching works.
    Click(Form1->Button3);
    Dialogs().AnswerText(Q("МР-133"));
    Click(Form3->BitBtn3);
    EXPECT_EQ(Column(Form3->Results()->Grid(), 0), QStringList{QStringLiteral("2")});
}

TEST_F(ServerWindowTest, ThePasswordIsAskedOnceInAMaskedBox) {
    // The answers are queued ahead in the order the boxes will ask: first the link file, then the
    // password. Both are used up within the one click on Button1.
    Dialogs().AnswerFile(QString::fromStdString(Link("keeper")));
    Dialogs().AnswerPassword(Q(arsenal::test::kKeeperPassword));
    Click(Form1->Button1);
    ASSERT_TRUE(Form1->ADOTable1->Active()) << Messages().join("; ").toStdString();
    ASSERT_EQ(BoxCount(ScriptedDialogs::Kind::Password), 1);
    // Entry 0 of the record is the file dialog, so the password box is entry 1.
    const auto& box = Dialogs().Record()[1];
    EXPECT_EQ(box.kind, ScriptedDialogs::Kind::Password);
    EXPECT_EQ(box.caption, Application->Title());
    EXPECT_TRUE(box.text.contains(Q("пользователя \"keeper\""))) << box.text.toStdString();
    // Another table, the model search's own connection, a connect again: no box.
    Click(Form1->RadioButton2);
    Click(Form1->Button3);
    Dialogs().AnswerText(Q("ИЖ-71"));
    Click(Form3->BitBtn3);
    EXPECT_EQ(Column(Form3->Results()->Grid(), 0), QStringList{QStringLiteral("1")});
    Connect(Link("keeper"));
    EXPECT_TRUE(Form1->ADOTable1->Active());
    // The first box is still in the record, so a count of 1 means that neither the other table,
    // nor the search, nor the second connect added one.
    EXPECT_EQ(BoxCount(ScriptedDialogs::Kind::Password), 1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
}

TEST_F(ServerWindowTest, AWrongPasswordIsAskedAgainAndACancelledOneIsAMessage) {
    const std::string link = Link("keeper");
    Dialogs().AnswerFile(QString::fromStdString(link));
    // The two passwords are taken in turn: the wrong one by the first box, the right one by the
    // second. In the record they are entries 1 and 2, after the file dialog.
    Dialogs().AnswerPassword(Q("не тот"));
    Dialogs().AnswerPassword(Q(arsenal::test::kKeeperPassword));
    Click(Form1->Button1);
    ASSERT_TRUE(Form1->ADOTable1->Active()) << Messages().join("; ").toStdString();
    ASSERT_EQ(BoxCount(ScriptedDialogs::Kind::Password), 2);
    EXPECT_TRUE(Dialogs().Record()[2].text.startsWith(Q("Пароль не подошёл")))
        << Dialogs().Record()[2].text.toStdString();

    // Once every connection of the link has ended, the password is gone and asked again.
    Form1->ADOTable1->Close();
    Form1->ADODataSet1->Close();
    arsenal::data::pg::LinkState::CloseAll();
    Dialogs().ClearRecord();
    Dialogs().AnswerFile(QString::fromStdString(link));
    Dialogs().CancelPassword();
    Dialogs().Press(MsgButton::OK);
    Click(Form1->Button1);
    EXPECT_FALSE(Form1->ADOTable1->Active());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(Q("отменено: пароль не введён"))) << Messages()[0].toStdString();
}

TEST_F(ServerWindowTest, ALinkHoldingAPasswordIsRefusedAndLeftAsItWas) {
    const std::string uri =
        "postgresql://keeper:" + std::string("секрет") + "@localhost:" + std::to_string(Server().Port()) + "/" + db_;
    const std::string link = arsenal::test::WriteLink(dir_, uri, "с паролем.mdb");
    // The bytes are read before the connect, so that the last check can show the refusal did not
    // rewrite the file, not even to take the password out.
    const std::string before = arsenal::test::ReadBytes(link);
    Dialogs().AnswerFile(QString::fromStdString(link));
    Dialogs().Press(MsgButton::OK);
    Click(Form1->Button1);
    EXPECT_FALSE(Form1->ADOTable1->Active());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QString::fromStdString(link))) << Messages()[0].toStdString();
    EXPECT_TRUE(Messages()[0].contains(Q("содержит пароль")));
    // The message names the file but must not repeat the password itself.
    EXPECT_FALSE(Messages()[0].contains(Q("секрет")));
    EXPECT_EQ(BoxCount(ScriptedDialogs::Kind::Password), 0);
    EXPECT_EQ(arsenal::test::ReadBytes(link), before);
}

TEST_F(ServerWindowTest, TheThreeSearchesTakeTheirTextsLiterally) {
    // The server numbers the new rows on from the three already there: the employees become 4 and
    // 5, the gun 4. The names hold %, _ and an apostrophe, each of which means something in LIKE
    // or in an SQL literal.
    Other().Exec(R"(
        INSERT INTO "Sotrudniki" ("FIO") VALUES ('Орлов 100% надёжный'), ('O''Брайен_Пётр');
        INSERT INTO "Guns" ("Model_guns", "№_Identifick") VALUES ('O''Neil-9', 'ИЛ 009');
        INSERT INTO "Kontrol" ("ID_S", "ID_G", "Date_take", "Date_put")
            VALUES (3, 3, '2026-02-20 08:00', '2026-03-05 08:00'), (1, 2, '2026-03-10 08:00', '2026-03-11 08:00');
    )");
    Connect(Link("clerk"));
    Click(Form1->Button3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form3->Widget()));

    // The search finds a part of the name, ignores case and takes ё for е: "ПЁТР" gives Петрова
    // (2) as well as the two named Пётр (3 and 5). "%" and "_" find only the one name that
    // contains them, not every row.
    const struct {
        const char* typed;
        QStringList ids;
    } names[] = {{"иванов", {"1"}}, {"ПЁТР", {"2", "3", "5"}}, {"%", {"4"}}, {"_", {"5"}},
                 {"o'б", {"5"}},    {"' OR '1'='1", {}}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.typed);
        Dialogs().AnswerText(Q(c.typed));
        Click(Form3->BitBtn2);
        EXPECT_EQ(Column(Form3->DBGrid1, 0), c.ids);
    }
    Dialogs().AnswerText(QString());
    Click(Form3->BitBtn2);

    // The last text would empty the table if it were run as SQL. It must find nothing, and the
    // count of 4 after the loop shows the three first guns and the added one are still there.
    const struct {
        const char* typed;
        QStringList ids;
    } models[] = {{"O'Neil-9", {"4"}},
                  {"ИЖ-71", {"1"}},
                  {"иж-71", {"1"}},
                  {"' OR '1'='1", {}},
                  {"x'; DELETE FROM \"Guns\"; --", {}}};
    for (const auto& c : models) {
        SCOPED_TRACE(c.typed);
        Dialogs().AnswerText(Q(c.typed));
        Click(Form3->BitBtn3);
        EXPECT_EQ(Column(Form3->Results()->Grid(), 0), c.ids);
    }
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Guns\""), "4");

    // Uses that overlap the period, ordered by the day taken; the ID_G column.
    const struct {
        const char* first;
        const char* last;
        QStringList guns;
    } periods[] = {{"01.03.2026", "01.03.2026", {"3", "1"}},
                   {"02.03.2026", "05.03.2026", {"3", "2"}},
                   {"06.03.2026", "09.03.2026", {"2"}},
                   {"01.01.2020", "31.12.2020", {}}};
    for (const auto& c : periods) {
        SCOPED_TRACE(c.first);
        // Each search asks twice, for the first day and then the last, so two answers are queued
        // in that order before the click.
        Dialogs().AnswerText(Q(c.first));
        Dialogs().AnswerText(Q(c.last));
        Click(Form3->BitBtn1);
        EXPECT_EQ(Column(Form3->Results()->Grid(), 1), c.guns);
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
}

TEST_F(ServerWindowTest, TheReportWritesTheServersRowsAsText) {
    // Remembers whether this call set the apartment up; only then does the end of the test take it
    // down again.
    const bool apartment = arsenal::office::InitializeApartment();
    auto sheet = arsenal::office::RecordingServer::Create();
    // Puts the recording object in Excel's place, so the report's cells can be read back from
    // `sheet`.
    sheet->RegisterForExcel();
    Connect(Link("clerk"));
    Click(Form1->RadioButton2);
    Click(Form1->RadioButton3);
    Dialogs().AnswerFile(QString::fromStdString(dir_.Path("отчёт.xls")));
    Click(Form1->Button2);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
    // Cells count from 1 and row 1 holds the column titles, so the first log record is in row 2
    // and the second in row 3.
    EXPECT_EQ(sheet->Cell(1, 1), "ID_S");
    EXPECT_EQ(sheet->Cell(1, 4), "Date_put");
    EXPECT_EQ(sheet->Cell(1, 5), std::nullopt) << "the hidden key is no column of the report";
    EXPECT_EQ(sheet->Cell(2, 1), "1") << "the numbers, not the names the grid draws beside them";
    EXPECT_EQ(sheet->Cell(3, 2), "2");
    EXPECT_EQ(sheet->Cell(2, 3), "01.03.2026 08:00:00");
    EXPECT_EQ(sheet->Cell(3, 3), "02.03.2026");
    EXPECT_EQ(sheet->Cell(3, 4), std::nullopt) << "still out: the empty text";
    EXPECT_TRUE(sheet->Visible());
    // Undoes the registration made above, so that a later test does not get this recording object
    // when it asks for Excel.
    arsenal::office::RestoreDefaultRegistrations();
    if (apartment) {
        arsenal::office::UninitializeApartment();
    }
}
