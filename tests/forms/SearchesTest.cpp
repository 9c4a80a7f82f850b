// The inspector's search by employee name (a restriction of the shared table) and by period of
// use (a query on the command dataset, shown in the results window).

#include "tests/forms/SearchWindowFixture.h"

#include "data/ADODataSet.h"
#include "forms/PeriodSearch.h"
#include "forms/SearchResults.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "ui/Application.h"
#include "ui/RadioButton.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridModel.h"

#include <QDate>

#include <gtest/gtest.h>

using arsenal::test::Click;
using arsenal::test::Column;
using arsenal::test::Dialogs;
using arsenal::test::InspectorTest;
using arsenal::test::Messages;

namespace {

// The ID_S of the rows the shared table shows, through the inspector's grid.
QStringList ShownIds() {
    // Column 0 is ID_S only while Sotrudniki is shown. After another table is chosen it is that
    // table's first column, so the tests then use just the number of rows.
    return Column(Form3->DBGrid1, 0);
}

// Days and months are padded to two digits, so 1 March 2024 gives 01.03.2024. The result serves
// both as typed input and as the text expected in a caption.
QString Day(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// The text is matched as one piece anywhere in FIO: \"иванов\" keeps rows 1, 3 and 7, while
// \"Иванов Иван\", with its space, keeps only row 1. Each search replaces the one before, so the
// cases need no reset between them.
TEST_F(InspectorTest, NameSearchKeepsTheRowsWhoseFioContainsTheText) {
    struct NameCase {
        const char* typed;
        QStringList ids;
    };
    const NameCase cases[] = {
        {"иванов", {"1", "3", "7"}}, // Cyrillic in another case than stored
        {"ИВАН", {"1", "3", "7"}},
        {"smith", {"4"}},
        {"пётр", {"2", "6"}},
        {"100%", {"5"}}, // % is a percent sign, not "anything"
        {"%", {"5"}},
        {"_", {"7"}},       // _ is an underscore, not "any character"
        {"o'brien", {"6"}}, // quotes are characters
        {"Иванов Иван", {"1"}},
        {"Никого нет", {}},
    };
    Connect(StandardDatabase());
    ShowInspector();
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogs().ClearRecord();
        Dialogs().AnswerText(QString::fromUtf8(c.typed));
        Click(Form3->BitBtn2);
        ASSERT_EQ(Dialogs().Record().size(), 1u) << "only the input box";
        EXPECT_EQ(Dialogs().Record()[0].caption, QStringLiteral("Запрос"));
        EXPECT_EQ(Dialogs().Record()[0].text, QStringLiteral("Введите FIO"));
        EXPECT_EQ(ShownIds(), c.ids);
        // The restriction is set on the shared table itself, not on the inspector's grid, so the
        // main window's grid must change with it.
        EXPECT_EQ(Column(Form1->DBGrid1, 0), c.ids) << "the main window shows the same rows";
        // RecNo counts within the rows kept: for \"smith\" the row with ID_S 4 is record 1. With
        // no rows left it is 0.
        EXPECT_EQ(Form1->ADOTable1->RecNo(), c.ids.isEmpty() ? 0 : 1);
        // A search that finds nothing still leaves the table restricted. It shows no rows; it does
        // not fall back to all of them.
        EXPECT_TRUE(Form1->ADOTable1->Filtered());
    }
}

// Each round first narrows the table to three rows and then ends the search in its own way, so the
// second round also shows that a new search works after an ended one.
TEST_F(InspectorTest, NameSearchEndsWithTheEmptyTextOrCancel) {
    Connect(StandardDatabase());
    ShowInspector();
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "empty text");
        Dialogs().AnswerText(QStringLiteral("иванов"));
        Click(Form3->BitBtn2);
        // Without this check the seven rows expected below could also come from a search that
        // never restricted anything.
        ASSERT_EQ(ShownIds().size(), 3);
        if (cancel) {
            Dialogs().CancelInput();
        } else {
            Dialogs().AnswerText(QString());
        }
        Click(Form3->BitBtn2);
        EXPECT_EQ(ShownIds().size(), 7);
        // The condition itself must be gone. A full row count alone would not show that nothing is
        // left to be applied to the next table.
        EXPECT_TRUE(Form1->ADOTable1->FilterConditions().empty());
    }
}

TEST_F(InspectorTest, NameSearchEndsWhenTheMainWindowOpensAnotherTableOrConnects) {
    Connect(StandardDatabase());
    ShowInspector();
    Dialogs().AnswerText(QStringLiteral("иванов"));
    Click(Form3->BitBtn2);
    ASSERT_EQ(ShownIds().size(), 3);

    // Guns and Kontrol have no FIO: they must open as they are, with no error.
    Dialogs().ClearRecord();
    // The three tables have different sizes, 6 rows in Guns, 8 in Kontrol and 7 in Sotrudniki, so
    // each count shows both which table is open and that it is whole.
    ChooseTable(Form1->RadioButton2);
    EXPECT_TRUE(Dialogs().Record().empty());
    EXPECT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Guns"));
    EXPECT_EQ(ShownIds().size(), 6);
    ChooseTable(Form1->RadioButton3);
    EXPECT_TRUE(Dialogs().Record().empty());
    EXPECT_EQ(ShownIds().size(), 8);
    ChooseTable(Form1->RadioButton1);
    // Back on Sotrudniki all seven rows are there, not three: the search was dropped on leaving
    // the table and is not kept for a return to it.
    EXPECT_EQ(ShownIds().size(), 7);

    // A new connect ends it as well, even to the same file.
    Dialogs().AnswerText(QStringLiteral("иванов"));
    Click(Form3->BitBtn2);
    ASSERT_EQ(ShownIds().size(), 3);
    // The path must be the file that StandardDatabase() made, as this connects to an existing file
    // and does not make one.
    Connect(dir_.Path("arsenal.db"));
    EXPECT_EQ(ShownIds().size(), 7);

    // And so does a connect whose dialog is cancelled: the table closes, and the next table
    // opened, Guns, opens.
    Dialogs().AnswerText(QStringLiteral("иванов"));
    Click(Form3->BitBtn2);
    Dialogs().CancelFile();
    // This button opens the connect dialog, which takes the cancel queued just before. The record
    // is cleared only afterwards, so that dialog is not taken for an error.
    Click(Form1->Button1);
    EXPECT_FALSE(Form1->ADOTable1->Active());
    Dialogs().ClearRecord();
    ChooseTable(Form1->RadioButton2);
    EXPECT_TRUE(Dialogs().Record().empty());
    EXPECT_EQ(ShownIds().size(), 6);
}

TEST_F(InspectorTest, NameSearchOnATableWithoutFioTellsWhereItWorks) {
    struct Case {
        const char* what;
        // A pointer to a member of TForm1: Form1->*c.radio below gives the actual button. Null
        // also means that the case makes no connection, so that case must stay first.
        TRadioButton* TForm1::*radio; // nullptr: not connected
        const char* table;
    };
    const Case cases[] = {
        {"before any connection", nullptr, nullptr},
        {"Guns shown", &TForm1::RadioButton2, "Guns"},
        {"Kontrol shown", &TForm1::RadioButton3, "Kontrol"},
    };
    const std::string path = StandardDatabase();
    ShowInspector();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.radio) {
            Connect(path);
            ChooseTable(Form1->*c.radio);
        }
        // Taken before the click to show afterwards that the refused search changed nothing.
        // Before any connection it is 0.
        const int rows = Form3->DBGrid1->Model()->rowCount();
        Dialogs().ClearRecord();
        // Only a message is answered. No text is queued, because the search must find out that the
        // table has no FIO before it asks for one.
        Dialogs().Press(arsenal::ui::MsgButton::OK);
        Click(Form3->BitBtn2);
        ASSERT_EQ(Dialogs().Record().size(), 1u) << "no input box: there is nothing to search";
        const auto& box = Dialogs().Record()[0];
        EXPECT_EQ(box.kind, arsenal::ui::ScriptedDialogs::Kind::Message);
        EXPECT_TRUE(box.text.contains(QStringLiteral("Sotrudniki"))) << box.text.toStdString();
        // Besides naming the table where the search works, the message must name the one shown
        // now. Before any connection there is none to name.
        if (c.table) {
            EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.table), Qt::CaseInsensitive)) << box.text.toStdString();
        }
        EXPECT_EQ(Form3->DBGrid1->Model()->rowCount(), rows);
        EXPECT_TRUE(Form1->ADOTable1->FilterConditions().empty());
        EXPECT_FALSE(Form1->ADOTable1->Filtered());
    }
}

// Restricting the table while a row is being edited could lose the change or leave the edit open
// on a row no longer shown. The search therefore has to finish the edit before the new rows
// appear.
TEST_F(InspectorTest, NameSearchPostsTheRowBeingEditedFirst) {
    const std::string path = StandardDatabase();
    Connect(path);
    ShowInspector();
    TADOTable* table = Form1->ADOTable1;
    table->SetRecNo(2);
    table->Edit();
    table->FieldByName("Telefon")->SetAsString("2-22-22");

    Dialogs().AnswerText(QStringLiteral("петров"));
    Click(Form3->BitBtn2);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(ShownIds(), QStringList{"2"});

    // Read from the file by path and not through the dataset, so the new number is known to have
    // been written and not only held in memory.
    EXPECT_EQ(arsenal::test::QueryOne(path, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 2"), "2-22-22");
}

// ParseDay is called directly, so no window or database is needed. A null QDate stands for refused
// text. A time after the day is dropped but must itself be valid: \"10.03.2024 12:00\" gives the
// day, \"10.03.2024 25:00\" gives nothing. Leap years count: 29.02 exists in 2024 and not in 2023.
TEST(PeriodSearch, ParseDayReadsTheDayOfEveryFormADateIsTypedIn) {
    const std::pair<const char*, QDate> cases[] = {
        {"10.03.2024", QDate(2024, 3, 10)},
        {"1.3.2024", QDate(2024, 3, 1)},
        {" 01.03.2024 ", QDate(2024, 3, 1)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"2024-03-10", QDate(2024, 3, 10)},
        {"10.03.24", QDate(2024, 3, 10)},
        {"10/03/2024", QDate(2024, 3, 10)},
        {"10.03.2024 12:00", QDate(2024, 3, 10)},
        {"29.02.2023", QDate()},
        {"31.04.2024", QDate()},
        {"00.01.2024", QDate()},
        {"10.03.2024 25:00", QDate()},
        {"", QDate()},
        {"завтра", QDate()},
    };
    for (const auto& [text, day] : cases) {
        EXPECT_EQ(arsenal::forms::ParseDay(QString::fromUtf8(text)), day) << text;
    }
}

// A use is found when it was taken no later than the last day and put back no earlier than the
// first, or not put back at all. Whole days are compared, and both ends of the period belong to
// it.
TEST_F(InspectorTest, PeriodSearchFindsTheUsesThatOverlapThePeriod) {
    const QDate today = QDate::currentDate();
    // For 10.03 to 20.03, use 2 counts though put back at 09:00 on the first day, and use 3 though
    // taken at 18:00 on the last. Use 5 ended on 09.03 and uses 6 and 8 began after 20.03, so they
    // are left out. The order 4, 2, 7, 1, 3 follows the days taken: 01.02, 01.03, 05.03, 12.03,
    // 20.03.
    struct PeriodCase {
        const char* what;
        QString first;
        // An empty last day means up to today. Only uses 7 and 8 reach that far, as the others
        // were all put back by 01.04.2024.
        QString last;
        QStringList idG; // in the order of Date_take
    };
    // Kontrol (ID_G: taken .. put back): 1 12.03..15.03, 2 01.03..10.03 09:00, 3 20.03 18:00..25.03,
    // 4 01.02..01.04, 5 05.02..09.03, 6 21.03..30.03, 7 05.03..(still out), 8 25.03..(still out); 2024.
    const PeriodCase cases[] = {
        {"inside, either end, enclosing, still out", "10.03.2024", "20.03.2024", {"4", "2", "7", "1", "3"}},
        {"one day", "1.3.2024", "1.3.2024", {"4", "5", "2"}},
        {"the day after", "21.03.2024", "21.03.2024", {"4", "7", "3", "6"}},
        {"before any use", "01.01.2023", "31.12.2023", {}},
        {"up to today", Day(today.addDays(-1)), "", {"7", "8"}},
    };
    Connect(StandardDatabase());
    ShowInspector();
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().ClearRecord();
        Dialogs().AnswerText(c.first);
        Dialogs().AnswerText(c.last);
        Click(Form3->BitBtn1);
        ASSERT_EQ(Dialogs().Record().size(), 2u) << "the two input boxes, no message";
        for (const auto& asked : Dialogs().Record()) {
            EXPECT_EQ(asked.caption, QStringLiteral("Запрос"));
            EXPECT_TRUE(asked.text.contains(QStringLiteral("дд.мм.гггг")));
        }
        ASSERT_TRUE(Form1->ADODataSet1->Active());
        ASSERT_TRUE(Form3->Results() && Form3->Results()->Visible());
        EXPECT_EQ(Column(Form3->Results()->Grid(), 1), c.idG);
        const QString caption = Form3->Results()->Caption();
        // The caption shows the day as it was understood, not as it was typed, so \"1.3.2024\" is
        // expected there as \"01.03.2024\".
        const QString last = c.last.isEmpty() ? Day(today) : Day(arsenal::forms::ParseDay(c.last));
        EXPECT_TRUE(caption.contains(last)) << caption.toStdString();
        EXPECT_TRUE(caption.endsWith(QStringLiteral("Найдено: %1").arg(c.idG.size()))) << caption.toStdString();
    }
    // The results show the log as it is: every field, dates as the grid shows them.
    EXPECT_EQ(Form3->Results()->Grid()->Model()->columnCount(), 4);
    // Unlike the name search, this one runs on the command dataset, so the table behind both main
    // grids keeps its seven rows.
    EXPECT_EQ(Form1->ADOTable1->RecordCount(), 7) << "the shared table is not touched";
}

// A mistyped day is refused in its own box, which stays open for it to be corrected: the other
// day typed is not lost, and the search runs once, with the corrected days. Cancel in the first
// box ends it with no query.
TEST_F(InspectorTest, PeriodSearchBoxesRefuseBadDaysUntilTheyAreCorrected) {
    Connect(StandardDatabase());
    ShowInspector();
    Dialogs().ClearRecord();
    // Each of these is refused, so the first box uses up three answers before the good one. The
    // text with SQL in it is stopped here as not being a date and does not reach a query.
    for (const char* bad : {"", "32.01.2024", "10.03.2024'; DROP TABLE Kontrol; --"}) {
        Dialogs().AnswerText(QString::fromUtf8(bad));
    }
    Dialogs().AnswerText(QStringLiteral("10,03,2024")); // the numeric keypad on a Russian layout
    // The two are refused for different reasons: 31.02.2024 does not exist, while 05.03.2024 is a
    // real day but lies before the first day already accepted.
    for (const char* bad : {"31.02.2024", "05.03.2024"}) {
        Dialogs().AnswerText(QString::fromUtf8(bad));
    }
    Dialogs().AnswerText(QStringLiteral("2024-03-20"));
    Click(Form3->BitBtn1);

    const auto boxes = arsenal::test::Boxes(arsenal::ui::ScriptedDialogs::Kind::Input);
    // Seven answers were used but only two boxes opened, because a refusal keeps its box open. The
    // first holds three refusals and the last holds two.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(Messages().empty()) << "refusals are told in the boxes";
    const QStringList first = boxes[0].refusals;
    ASSERT_EQ(first.size(), 3);
    EXPECT_TRUE(first[0].startsWith(QStringLiteral("Не указан первый день"))) << first[0].toStdString();
    // The whole message is compared, including the no-break spaces in one of its sample dates, so
    // a change to the accepted forms or to the wording has to be made here too.
    EXPECT_EQ(first[1], QStringLiteral("«32.01.2024» — не дата: введите первый день периода так: 31.12.2026, 31.12.26, "
                                       "1.2.2026, 31/12/2026, 31,12,2026, 31\u00a012\u00a02026 или 2026-12-31."));
    EXPECT_TRUE(first[2].contains(QStringLiteral("— не дата"))) << first[2].toStdString();
    const QStringList last = boxes[1].refusals;
    ASSERT_EQ(last.size(), 2);
    EXPECT_TRUE(last[0].startsWith(QStringLiteral("«31.02.2024» — не дата: введите последний день")))
        << last[0].toStdString();
    // The first day was typed with commas and appears with dots, so the message is built from the
    // parsed days.
    EXPECT_EQ(last[1], QStringLiteral("Период задан неверно: последний день 05.03.2024 раньше первого 10.03.2024."));
    ASSERT_TRUE(Form3->Results()->Visible());
    EXPECT_TRUE(Form3->Results()->Caption().contains(QStringLiteral("с 10.03.2024 по 20.03.2024")))
        << Form3->Results()->Caption().toStdString();
    EXPECT_EQ(Column(Form3->Results()->Grid(), 1), (QStringList{"4", "2", "7", "1", "3"}));

    // Cancel in the first box, also after a refusal: no query, the last results as they were.
    const std::string command = Form1->ADODataSet1->CommandText();
    const QString caption = Form3->Results()->Caption();
    Dialogs().AnswerText(QStringLiteral("1.13.2024"));
    Dialogs().CancelInput();
    Click(Form3->BitBtn1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Form1->ADODataSet1->CommandText(), command);
    EXPECT_TRUE(Form1->ADODataSet1->Active());
    EXPECT_EQ(Form3->Results()->Caption(), caption);

    // Cancel in the last box ends the search too: Escape is no «по сегодня», whose empty line
    // stays the way to say so.
    Dialogs().AnswerText(QStringLiteral("01.03.2024"));
    Dialogs().CancelInput();
    Click(Form3->BitBtn1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Form1->ADODataSet1->CommandText(), command);
    EXPECT_EQ(Form3->Results()->Caption(), caption);
    // The same first day again, now with an empty last line: this time the search runs and the
    // caption changes, which separates an empty answer from a cancelled one.
    Dialogs().AnswerText(QStringLiteral("01.03.2024"));
    Dialogs().AnswerText(QString());
    Click(Form3->BitBtn1);
    EXPECT_TRUE(Form3->Results()->Caption().contains(QStringLiteral("с 01.03.2024 по ")))
        << Form3->Results()->Caption().toStdString();
}

// Both days are asked for and accepted before the query runs, so the missing table comes to light
// only then. The queued OK closes the resulting message, and the command dataset must be left
// closed with no results shown.
TEST_F(InspectorTest, PeriodSearchOnAFileWithoutKontrolShowsTheEngineMessage) {
    Connect(MakeDatabase("staff.db", "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT);"));
    ShowInspector();
    Dialogs().AnswerText(QStringLiteral("01.03.2024"));
    Dialogs().AnswerText(QStringLiteral("31.03.2024"));
    Dialogs().Press(arsenal::ui::MsgButton::OK);
    Click(Form3->BitBtn1);
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("нет таблицы \"Kontrol\""))) << messages[0].toStdString();
    EXPECT_FALSE(Form1->ADODataSet1->Active());
    EXPECT_FALSE(Form3->Results()->Visible());
}
