// The query inspector: its window as stored, opening and closing it, its grid on the shared
// table, and the search by weapon model with its results window.

#include "tests/forms/SearchWindowFixture.h"
#include "tests/support/Fixtures.h"

#include "data/ADODataSet.h"
#include "data/DataSource.h"
#include "forms/SearchResults.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "ui/Application.h"
#include "ui/RadioButton.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBNavigator.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using arsenal::test::Click;
using arsenal::test::Column;
using arsenal::test::Dialogs;
using arsenal::test::InspectorTest;
using arsenal::test::Messages;
using arsenal::test::Press;

namespace {

// Left and top are compared for each control, width and height for windowed ones alone, so the
// sizes given for the labels document the layout but are not tested. A tabOrder of -1 marks a
// label, which takes no place in the tab order.
struct Placement {
    const char* name;
    const char* parent;
    QRect bounds;
    const char* caption;
    int tabOrder;
};

// The parent is matched by name, and tab order starts again from 0 inside each parent: BitBtn1,
// BitBtn2 and BitBtn3 are each 0 in their own group box, while the children of Form3 run from 0 to
// 4. Captions are compared character for character, so their spelling here must stay that of the
// window.
const Placement kControls[] = {
    {"GroupBox1", "Form3", {24, 184, 281, 129}, "", 0},
    {"Label3", "GroupBox1", {32, 80, 202, 15}, "Сдесь используются поля: Date_take", -1},
    {"Label4", "GroupBox1", {48, 104, 175, 15}, "Date_put  период эксплуатации", -1},
    {"Label2", "GroupBox1", {32, 8, 206, 19}, "Поиск по дате эксплуатации", -1},
    {"BitBtn1", "GroupBox1", {88, 40, 75, 25}, "OK", 0},
    {"GroupBox2", "Form3", {328, 184, 289, 65}, "", 1},
    {"Label1", "GroupBox2", {88, 8, 97, 19}, "Поиск по FIO", -1},
    {"BitBtn2", "GroupBox2", {96, 32, 97, 25}, "OK", 0},
    {"GroupBox4", "Form3", {328, 256, 289, 57}, "Поиск по модели оружия", 2},
    {"BitBtn3", "GroupBox4", {96, 24, 97, 25}, "OK", 0},
    {"DBGrid1", "Form3", {0, 0, 633, 153}, "", 3},
    {"DBNavigator1", "Form3", {0, 152, 630, 25}, "", 4},
};

// The tests compare whole TFont values, so a difference in any part the comparison covers fails.
// Label3 and Label4 use the note font; the other controls, the window and the grid's titles use
// the window font.
const TFont kWindowFont{QStringLiteral("Times New Roman"), 16, true, 204};
const TFont kNoteFont{QStringLiteral("Times New Roman"), 13, false, 204};

// Results() can be null when no search has shown anything yet. The empty string then makes a check
// for an expected ending fail instead of crashing the test.
QString ResultsCaption() {
    return Form3->Results() ? Form3->Results()->Caption() : QString();
}

// A results window that does not exist counts as not visible, so tests can ask this before the
// first search as well as after one.
bool ResultsVisible() {
    return Form3->Results() && Form3->Results()->Visible();
}

} // namespace

// The values are read from the live Form3, before any test step shows it or connects to a file, so
// they are the state the window is created in.
TEST_F(InspectorTest, WindowIsLaidOutAsStoredAndCreatedHidden) {
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(Form3->Caption(), QStringLiteral("Инспектор запросов"));
    EXPECT_EQ(QRect(Form3->Left(), Form3->Top(), Form3->Width(), Form3->Height()), QRect(362, 162, 645, 363));
    EXPECT_EQ(Form3->Font(), kWindowFont);

    for (const Placement& p : kControls) {
        SCOPED_TRACE(p.name);
        auto* control = Form3->FindComponent<TControl>(p.name);
        ASSERT_NE(control, nullptr);
        // Both pointers are asserted before use: a control that is missing or has no parent ends
        // the test here, with its name in the trace, instead of crashing on the next line.
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), p.parent);
        EXPECT_EQ(control->Left(), p.bounds.left());
        EXPECT_EQ(control->Top(), p.bounds.top());
        // The labels fail this test and are skipped, so only their position is checked above.
        if (control->IsWindowed()) {
            EXPECT_EQ(control->Width(), p.bounds.width());
            EXPECT_EQ(control->Height(), p.bounds.height());
        }
        EXPECT_EQ(control->Caption(), QString::fromUtf8(p.caption));
        EXPECT_EQ(control->TabOrder(), p.tabOrder);
        const bool note = control == Form3->Label3 || control == Form3->Label4;
        EXPECT_EQ(control->Font(), note ? kNoteFont : kWindowFont);
    }
    for (TBitBtn* button : {Form3->BitBtn1, Form3->BitBtn2, Form3->BitBtn3}) {
        SCOPED_TRACE(button->Name());
        EXPECT_EQ(button->Kind(), bkOK);
        EXPECT_TRUE(button->Default());
        // The cast relies on each TBitBtn being backed by a QPushButton. A null icon would mean
        // that the button shows text alone.
        EXPECT_FALSE(static_cast<QPushButton*>(button->Widget())->icon().isNull());
    }
    EXPECT_EQ(Form3->DBGrid1->DataSource(), Form1->DataSource1);
    EXPECT_EQ(Form3->DBNavigator1->DataSource(), Form1->DataSource1);
    EXPECT_EQ(Form3->DBGrid1->TitleFont(), kWindowFont);
    // Before any connection the grid is empty and the navigator wholly disabled.
    EXPECT_EQ(Form3->DBGrid1->Model()->rowCount(), 0);
    // The loop walks the enum by number, so it relies on nbFirst to nbRefresh being consecutive
    // values. The number is printed on failure to tell which button was enabled.
    for (int b = nbFirst; b <= nbRefresh; ++b) {
        EXPECT_FALSE(Form3->DBNavigator1->ButtonEnabled(static_cast<TNavigateBtn>(b))) << b;
    }
}

// The answers are queued before the clicks because a dialog takes its answer as it opens. Their
// order must follow the order of the buttons in the loop below: two for the period box, one for
// the name message, then two for the model search.
TEST_F(InspectorTest, SearchButtonShowsTheInspectorModelessAndClosingOnlyHidesIt) {
    ShowInspector();
    EXPECT_TRUE(Form3->Visible());
    EXPECT_TRUE(Form1->Visible());
    // With no modal widget active the main window can still be used while the inspector is open,
    // which the tests that work on both windows depend on.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // None of the OK buttons closes the window: each runs its search (here each one ends at
    // once, nothing being connected) and the window stays.
    Dialogs().AnswerText(QString()); // period: no first day, refused in its box
    // The refused period box stays open and takes a second answer. Without this cancel it would
    // still be waiting for a first day.
    Dialogs().CancelInput();
    Dialogs().Press(arsenal::ui::MsgButton::OK); // name: no table open
    Dialogs().AnswerText(QStringLiteral("ПМ"));  // model: no connection
    Dialogs().Press(arsenal::ui::MsgButton::OK);
    for (TBitBtn* button : {Form3->BitBtn1, Form3->BitBtn2, Form3->BitBtn3}) {
        Click(button);
        EXPECT_TRUE(Form3->Visible()) << button->Name();
    }

    Form3->Close();
    EXPECT_FALSE(Form3->Visible());
    EXPECT_TRUE(Form1->Visible());
    // Closing the inspector must not end the program, and the same Form3 is shown again below, so
    // closing must not destroy it either.
    EXPECT_FALSE(Application->Terminated());
    ShowInspector();
    EXPECT_TRUE(Form3->Visible());
}

// Nothing is connected here, so a model search leaves two records: its input box and then an error
// box. That makes the record a sign of whether Enter started a search, and of which one.
TEST_F(InspectorTest, EnterPressesTheFocusedOkButtonButTheGridKeepsIt) {
    ShowInspector();
    Form3->BitBtn3->SetFocus();
    Dialogs().CancelInput();
    Dialogs().Press(arsenal::ui::MsgButton::OK);
    Press(Qt::Key_Return);
    ASSERT_EQ(Dialogs().Record().size(), 2u);
    // All three OK buttons are default buttons, so the prompt is what proves that the focused one,
    // BitBtn3, got the key and not BitBtn1 or BitBtn2.
    EXPECT_EQ(Dialogs().Record()[0].text, QStringLiteral("Введите Model_guns"));

    Dialogs().ClearRecord();
    // No answers are queued from here on. If a default button took Enter away from the grid, its
    // dialog would show up in the record.
    Form3->DBGrid1->SetFocus();
    Press(Qt::Key_Return);
    EXPECT_TRUE(Dialogs().Record().empty());
}

// Both grids read the one shared table through Form1->DataSource1, so choosing a table on the main
// window changes the inspector's columns and rows with no call to the inspector.
TEST_F(InspectorTest, GridFollowsTheTableChosenOnTheMainWindow) {
    Connect(StandardDatabase());
    ShowInspector();
    TDBGrid* grid = Form3->DBGrid1;
    EXPECT_EQ(grid->Model()->columnCount(), 5);
    EXPECT_EQ(grid->Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("FIO"));
    EXPECT_EQ(Column(grid, 0), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

    ChooseTable(Form1->RadioButton2);
    EXPECT_EQ(grid->Model()->columnCount(), 4);
    EXPECT_EQ(grid->Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Model_guns"));
    EXPECT_EQ(Column(grid, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));

    // One current row for every window: a move on the inspector's navigator is the main grid's.
    Form3->DBNavigator1->BtnClick(nbLast);
    // RecNo counts from 1 and the view's rows from 0, so the last of the six Guns rows is record 6
    // and row 5.
    EXPECT_EQ(Form1->ADOTable1->RecNo(), 6);
    EXPECT_EQ(Form1->DBGrid1->View()->currentIndex().row(), 5);
    EXPECT_EQ(Dialogs().Record().size(), 1u) << "only the file dialog";
}

// The model searched for, and the ID_G of the Guns rows that must be found.
struct ModelCase {
    // The text goes both into the input box and, unchanged, into the expected parameter value.
    const char* typed;
    QStringList found;
};

// Each case runs on the same connection and replaces the results of the one before. The record is
// cleared at the start of each round, so the count of one dialog covers that search alone.
TEST_F(InspectorTest, ModelSearchFindsExactlyTheRowsWithThatModel) {
    const ModelCase cases[] = {
        {"ПМ", {"1", "2"}},  {"O'Neil-9", {"4"}},             // an apostrophe is a character like any other
        {"", {"5"}},                                          // the empty model, not the missing one
        {"' OR '1'='1", {}},                                  // text, never SQL
        {"ПМ' --", {}},      {"пм", {"1", "2"}},              // without regard to case
        {"иж-71", {"3"}},    {"o'neil-9", {"4"}}, {"ИЖ", {}}, // the whole model, not a part of it
    };
    Connect(StandardDatabase());
    ShowInspector();
    std::string firstCommand;
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Dialogs().ClearRecord();
        Dialogs().AnswerText(QString::fromUtf8(c.typed));
        Click(Form3->BitBtn3);

        ASSERT_EQ(Dialogs().Record().size(), 1u) << "no error box";
        const auto& asked = Dialogs().Record()[0];
        EXPECT_EQ(asked.caption, QStringLiteral("Запрос"));
        EXPECT_EQ(asked.text, QStringLiteral("Введите Model_guns"));
        EXPECT_EQ(asked.defaultText, QString());

        TADODataSet* command = Form1->ADODataSet1;
        ASSERT_TRUE(command->Active());
        // The model is only the parameter's value: the query text is the same for every model.
        if (firstCommand.empty()) {
            // The first case sets the text the later ones must repeat. Were the model written into
            // the SQL, the command for \"ПМ\" would differ from the one for \"' OR '1'='1\".
            firstCommand = command->CommandText();
        }
        EXPECT_EQ(command->CommandText(), firstCommand);
        ASSERT_EQ(command->Parameters().Count(), 1);
        // The parameter keeps the letters as typed: for \"пм\" its value is \"пм\", although the
        // rows found hold \"ПМ\". Case is therefore ignored in the comparison and not by changing
        // the value passed in.
        EXPECT_EQ(command->Parameters().Items(0).Value(), c.typed);
        EXPECT_EQ(command->RecordCount(), c.found.size());

        ASSERT_TRUE(ResultsVisible());
        EXPECT_EQ(Column(Form3->Results()->Grid(), 0), c.found);
        EXPECT_TRUE(ResultsCaption().contains(QString::fromUtf8(c.typed)));
        EXPECT_TRUE(ResultsCaption().endsWith(QStringLiteral("Найдено: %1").arg(c.found.size())))
            << ResultsCaption().toStdString();
    }
    // The shared table was not touched.
    EXPECT_EQ(Form1->ADOTable1->RecordCount(), 7);
    EXPECT_EQ(Form1->ADOTable1->TableName(), "Sotrudniki");
}

// Cancel here does not stop the search, unlike in the period search, where it ends it without a
// query. The model is then the empty text, which matches row 5 alone.
TEST_F(InspectorTest, ModelSearchCancelledSearchesForTheEmptyModel) {
    Connect(StandardDatabase());
    ShowInspector();
    Dialogs().CancelInput();
    Click(Form3->BitBtn3);
    ASSERT_TRUE(ResultsVisible());
    EXPECT_EQ(Column(Form3->Results()->Grid(), 0), QStringList{"5"});
    EXPECT_TRUE(ResultsCaption().endsWith(QStringLiteral("Найдено: 1")));
}

// The caller sets up the connection state first. The record is cleared after that, so the dialogs
// of a connect are not counted, and the queued OK closes the error box that the search is expected
// to raise.
void InspectorTest::ExpectModelSearchFails(const char* message) {
    ShowInspector();
    Dialogs().ClearRecord();
    Dialogs().AnswerText(QStringLiteral("ПМ"));
    Dialogs().Press(arsenal::ui::MsgButton::OK);
    Click(Form3->BitBtn3);

    EXPECT_FALSE(Form1->ADODataSet1->Active());
    EXPECT_FALSE(ResultsVisible());
    EXPECT_TRUE(Form3->Visible());
    ASSERT_EQ(Messages().size(), 1);
    // The input box is recorded first and the error box last, so the last record is the one to
    // examine. The size check above makes sure there is such a box.
    const auto& box = Dialogs().Record().back();
    EXPECT_EQ(box.icon, arsenal::ui::MsgIcon::Error);
    EXPECT_EQ(box.caption, Application->Title());
    EXPECT_TRUE(box.text.contains(QString::fromUtf8(message))) << box.text.toStdString();
}

// The order of the cases matters: a connection lasts from one case to the next, so the case
// without one must come first.
TEST_F(InspectorTest, ModelSearchFailuresLeaveTheCommandDatasetClosed) {
    struct FailCase {
        const char* what;
        std::string sql; // empty: no connection
        const char* message;
    };
    const FailCase cases[] = {
        {"before any connection", "", "База данных не подключена"},
        {"a file without Guns", "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT);",
         "нет таблицы \"Guns\""},
        {"Guns without Model_guns",
         "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT); CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY);",
         "Model_guns"},
    };
    int n = 0;
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.sql.empty()) {
            // Every file gets its own name, f1.db and then f2.db, so no case runs its CREATE TABLE
            // statements on tables left by another.
            Connect(MakeDatabase("f" + std::to_string(++n) + ".db", c.sql));
        }
        ExpectModelSearchFails(c.message);
    }
}

TEST_F(InspectorTest, ModelSearchInAnAccessFileOfOtherTablesFails) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    const std::string copy = dir_.Path("DateTestDatabase.mdb");
    // The test works on a copy, so the fixture itself stays as it is. QFile::copy does not
    // overwrite and returns false if the target exists.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(arsenal::test::FixturePath("DateTestDatabase.mdb")),
                            QString::fromStdString(copy)));
    // The table the connect opens, Sotrudniki, is not in it either.
    ConnectFailing(copy);
    // The message names the missing table, not a missing connection, so the connection is still
    // there after the connect failed to open its table.
    ExpectModelSearchFails("нет таблицы \"Guns\"");
}

// The results window shows whatever the command dataset holds, and other code uses that dataset
// too. The test changes it behind the window's back and checks that the old rows and their caption
// do not stay on screen.
TEST_F(InspectorTest, ResultsWindowHidesWhenItsRowsAreReplaced) {
    const std::string path = StandardDatabase();
    Connect(path);
    ShowInspector();
    Dialogs().AnswerText(QStringLiteral("ПМ"));
    Click(Form3->BitBtn3);
    ASSERT_TRUE(ResultsVisible());
    // Editing could start from the view or from the data source, so both ways are checked to be
    // closed.
    EXPECT_TRUE(Form3->Results()->Grid()->View()->editTriggers() == QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(Form3->Results()->Source()->AutoEdit());
    // Placed under the inspector as far as the screen allows, never off it.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const arsenal::forms::SearchResults* results = Form3->Results();
    EXPECT_EQ(results->Left(), Form3->Left());
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1. With the
    // inspector at top 162 and height 363 the wished top is 533; on a screen area of 600 rows a
    // results window 200 high can start no lower than 400, so 400 wins.
    EXPECT_EQ(results->Top(), std::min(Form3->Top() + Form3->Height() + 8, room.bottom() + 1 - results->Height()));

    // What the report does to the command dataset before it asks for a workbook.
    TADODataSet* command = Form1->ADODataSet1;
    // The dataset is closed before its text changes and opened again after, as a query is replaced
    // in use. The window must be hidden once this sequence is done, even though the dataset is
    // active again.
    command->SetActive(false);
    command->SetCommandText("");
    command->SetCommandText("SELECT * FROM Sotrudniki");
    command->SetActive(true);
    EXPECT_FALSE(ResultsVisible());
    EXPECT_FALSE(ResultsCaption().contains(QStringLiteral("Найдено")));

    // The next search brings it back, to the front, with the new rows.
    Dialogs().AnswerText(QStringLiteral("ИЖ-71"));
    Click(Form3->BitBtn3);
    ASSERT_TRUE(ResultsVisible());
    EXPECT_EQ(Column(Form3->Results()->Grid(), 1), QStringList{"ИЖ-71"});
    EXPECT_TRUE(ResultsCaption().endsWith(QStringLiteral("Найдено: 1")));
    EXPECT_TRUE(arsenal::test::WaitUntilActive(Form3->Results()));

    // Even from a minimised window.
    Form3->Results()->Widget()->showMinimized();
    Dialogs().AnswerText(QStringLiteral("ПМ"));
    Click(Form3->BitBtn3);
    EXPECT_FALSE(Form3->Results()->Widget()->isMinimized());
    EXPECT_TRUE(ResultsCaption().endsWith(QStringLiteral("Найдено: 2")));

    // A new connect closes the command dataset: the rows of the old file go.
    Connect(path);
    EXPECT_FALSE(ResultsVisible());
}

// The search leaves two rows in the command dataset and the report puts all six rows of Guns
// there, so the record count proves that the report's query really ran before the dialog was
// cancelled.
TEST_F(InspectorTest, ResultsWindowHidesWhenTheReportRunsItsQuery) {
    Connect(StandardDatabase());
    ChooseTable(Form1->RadioButton2);
    ShowInspector();
    Dialogs().AnswerText(QStringLiteral("ПМ"));
    Click(Form3->BitBtn3);
    ASSERT_TRUE(ResultsVisible());

    // "Отчет в Ecxel", the workbook dialog cancelled: the command dataset now holds all of Guns.
    Dialogs().CancelFile();
    Click(Form1->Button2);
    ASSERT_TRUE(Form1->ADODataSet1->Active());
    EXPECT_EQ(Form1->ADODataSet1->RecordCount(), 6);
    EXPECT_FALSE(ResultsVisible());
    EXPECT_FALSE(ResultsCaption().contains(QStringLiteral("ПМ")));
}

// Sotrudniki is created empty only because the connect opens it. Every Guns row gets the same
// model, so the search returns the full 300000 rows and both grids face the same length.
TEST_F(InspectorTest, InspectorAndResultsGridsHoldOnlyTheRowsOnScreenOfLongTables) {
    const int rows = 300000;
    // The recursive part adds rows while i is below the limit, so it yields 1 to 300000 exactly.
    // As i becomes ID_G, the last row can be recognised by its number.
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ") ";
    Connect(MakeDatabase("long.db", "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50));"
                                    "CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50), ID_S INTEGER);" +
                                        fill + "INSERT INTO Guns SELECT i, 'ПМ', i % 7 FROM n;"));
    ChooseTable(Form1->RadioButton2);
    ShowInspector();
    Dialogs().AnswerText(QStringLiteral("ПМ"));
    Click(Form3->BitBtn3);
    ASSERT_TRUE(Form3->Results()->Visible());
    EXPECT_TRUE(ResultsCaption().endsWith(QStringLiteral("Найдено: %1").arg(rows)));

    for (TDBGrid* grid : {Form3->DBGrid1, Form3->Results()->Grid()}) {
        SCOPED_TRACE(grid->Name());
        QTableView* view = grid->View();
        ASSERT_EQ(grid->Model()->rowCount(), rows);
        // The division gives the whole rows that fit and the + 1 allows for one cut off at the
        // bottom: a viewport of 130 with rows of 20 gives 6 + 1 = 7.
        const int onScreen = view->viewport()->height() / view->verticalHeader()->defaultSectionSize() + 1;
        // The grid's model reports all the rows, while the view's header must hold sections for no
        // more than the screen shows. This is what keeps a long table cheap to display.
        EXPECT_LE(view->verticalHeader()->count(), onScreen);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        const QModelIndex last = view->currentIndex();
        EXPECT_EQ(last.row(), rows - 1);
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(last)));
        // Position and index must agree in both directions. After a jump to the end, a view that
        // keeps few rows could draw the right row but map a click on it to another.
        EXPECT_EQ(view->indexAt(view->visualRect(last).center()), last);
        // Ctrl+End may land in any column, so the ID is read from column 0 of the same row.
        EXPECT_EQ(last.siblingAtColumn(0).data().toString(), QString::number(rows));
        // Checked again because the jump must not make the view take in the rows it passed over.
        EXPECT_LE(view->verticalHeader()->count(), onScreen);
    }
    EXPECT_EQ(Form1->ADOTable1->RecNo(), rows) << "the inspector's grid moves the shared table";
    EXPECT_EQ(Form1->ADODataSet1->RecNo(), rows);
}
