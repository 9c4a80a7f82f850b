// The inspector's searches find what a Russian speaker types: ё and е as one letter, case ignored
// for Latin and Cyrillic letters, look-alike letters of the other alphabet pointed out, and dates
// in every text form the grid shows as a date.

#include "tests/forms/SearchWindowFixture.h"

#include "data/ADODataSet.h"
#include "forms/SearchResults.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "ui/db/DBGrid.h"

#include <gtest/gtest.h>

using arsenal::test::Click;
using arsenal::test::Column;
using arsenal::test::Dialogs;
using arsenal::test::InspectorTest;

namespace {

const char* const kStaff = R"sql(
CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50), Telefon TEXT(20), Adress TEXT(80), License TEXT(20));
INSERT INTO Sotrudniki VALUES (1, 'Фёдорова Алёна', '1', '', '');
INSERT INTO Sotrudniki VALUES (2, 'Федоров Семен', '2', '', '');
INSERT INTO Sotrudniki VALUES (3, 'ЁЖИКОВ Пётр', '3', '', '');
INSERT INTO Sotrudniki VALUES (4, 'Ежова Ольга', '4', '', '');
CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50), "№_Identifick" TEXT(20), ID_S INTEGER);
INSERT INTO Guns VALUES (1, 'ИЖ-71', 'А 1', 1);
INSERT INTO Guns VALUES (2, 'МР-71', 'А 2', 2);
INSERT INTO Guns VALUES (3, 'Ёрш-9', 'А 3', 3);
INSERT INTO Guns VALUES (4, 'Glock 17', 'А 4', 4);
INSERT INTO Guns VALUES (5, 'ТТ', 'А 5', 4);
CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);
INSERT INTO Kontrol VALUES (1, 1, '29.02.2024', '01.03.2024');
INSERT INTO Kontrol VALUES (2, 2, '2024-02-29 00:00:00', '2024-03-05 10:00:00');
INSERT INTO Kontrol VALUES (3, 3, '28.02.2024 18:00', '29.02.2024 09:30:00');
INSERT INTO Kontrol VALUES (4, 4, '2024-02-29T08:00', '');
INSERT INTO Kontrol VALUES (1, 5, '01.03.2024', NULL);
INSERT INTO Kontrol VALUES (2, 6, '15.01.2024', '2024-02-28 23:00:00');
INSERT INTO Kontrol VALUES (3, 7, 'не записано', '2024-03-01');
)sql";

class SearchTextTest : public InspectorTest {
protected:
    void SetUp() override {
        InspectorTest::SetUp();
        Connect(MakeDatabase("staff.db", kStaff));
        ShowInspector();
    }
    QString ResultsCaption() const { return Form3->Results() ? Form3->Results()->Caption() : QString(); }
};

} // namespace

TEST_F(SearchTextTest, NameSearchTakesYoAndYeAsOneLetter) {
    const std::pair<const char*, QStringList> cases[] = {
        {"Федорова", {"1"}}, {"Фёдорова", {"1"}}, {"фёдоров", {"1", "2"}}, {"ФЕДОРОВ", {"1", "2"}}, {"семён", {"2"}},
        {"алена", {"1"}},    {"ёж", {"3", "4"}},  {"Ежиков", {"3"}},       {"петр", {"3"}},         {"Ёлкин", {}},
    };
    for (const auto& [typed, ids] : cases) {
        SCOPED_TRACE(typed);
        Dialogs().AnswerText(QString::fromUtf8(typed));
        Click(Form3->BitBtn2);
        EXPECT_EQ(Column(Form3->DBGrid1, 0), ids);
    }
}

TEST_F(SearchTextTest, ModelSearchIgnoresCaseAndYoAndPointsOutLookalikeLetters) {
    struct Case {
        const char* typed;
        QStringList found;
        const char* note; // what the caption adds when nothing is found; "" for nothing
    };
    const Case cases[] = {
        {"иж-71", {"1"}, ""},
        {"мр-71", {"2"}, ""},
        {"ерш-9", {"3"}, ""},
        {"ЁРШ-9", {"3"}, ""},
        {"glock 17", {"4"}, ""},
        {"MP-71", {}, "набрано латиницей"},  // Latin M and P
        {"МP-71", {}, "латинские буквы: P"}, // Cyrillic М, Latin P
        {"TT", {}, "набрано латиницей"},     // Latin, stored in Cyrillic
        {"Glock 18", {}, ""},                // not there, whatever the letters
        {"АК-74", {}, "набрано кириллицей"},
    };
    std::string firstCommand;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogs().AnswerText(QString::fromUtf8(c.typed));
        Click(Form3->BitBtn3);
        TADODataSet* command = Form1->ADODataSet1;
        ASSERT_TRUE(command->Active());
        // The model is only the parameter's value: the query text is the same for every model.
        firstCommand = firstCommand.empty() ? command->CommandText() : firstCommand;
        EXPECT_EQ(command->CommandText(), firstCommand);
        EXPECT_EQ(command->Parameters().ParamByName("Model_guns").Value(), c.typed);
        EXPECT_EQ(Column(Form3->Results()->Grid(), 0), c.found);

        const QString caption = ResultsCaption();
        const QString count = QStringLiteral("Найдено: %1").arg(c.found.size());
        if (*c.note) {
            EXPECT_TRUE(caption.contains(count + QStringLiteral(" (")) && caption.contains(QString::fromUtf8(c.note)))
                << caption.toStdString();
        } else {
            EXPECT_TRUE(caption.endsWith(count)) << caption.toStdString();
        }
    }
}

TEST_F(SearchTextTest, PeriodSearchFindsDatesStoredInEveryFormTheGridShows) {
    Dialogs().AnswerText(QStringLiteral("29.02.2024"));
    Dialogs().AnswerText(QStringLiteral("29.02.2024"));
    Click(Form3->BitBtn1);
    ASSERT_TRUE(Form3->Results() && Form3->Results()->Visible());
    TDBGrid* grid = Form3->Results()->Grid();
    // By the day taken, then as stored: 3 taken the day before, then 2, 4 and 1 taken that day;
    // 5 taken after it, 6 put back before it, 7 with no date taken.
    EXPECT_EQ(Column(grid, 1), (QStringList{"3", "2", "4", "1"}));
    EXPECT_EQ(Column(grid, 2), (QStringList{"28.02.2024 18:00:00", "29.02.2024", "29.02.2024 08:00:00", "29.02.2024"}));
    EXPECT_TRUE(ResultsCaption().endsWith(QStringLiteral("Найдено: 4"))) << ResultsCaption().toStdString();

    // A weapon not put back (no date, or an empty one) is in use until today.
    Dialogs().AnswerText(QStringLiteral("02.03.2024"));
    Dialogs().AnswerText(QString());
    Click(Form3->BitBtn1);
    EXPECT_EQ(Column(grid, 1), (QStringList{"2", "4", "5"}));
}
