// Finding things in the register through the real windows: the weapons out now drawn so in the
// log, overdue after a day, with their tips; the filter that lists them, shown on the main window
// with the count and lifted there; the name search's filter shown the same way; and the order,
// filter and current row the same in the main window and the inspector while the table is open,
// ended by another table or another connection.

#include "tests/forms/FormsFixture.h"
#include "tests/support/Registers.h"

#include "data/ADODataSet.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "forms/WeaponsOut.h"
#include "ui/db/DBGridFind.h"
#include "ui/db/DBGridFinding.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridStatus.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace arsenal::test {

namespace {

// The clock the windows read in these tests: 18.11.2026 10:00.
const QDateTime kNow(QDate(2026, 11, 18), QTime(10, 0));

class FindingTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        forms::SetWeaponsOutClock([] { return kNow; });
        file_ = MakeRegister(folder_, "chop.mdb", RegisterRows::Windows);
    }
    void TearDown() override {
        forms::SetWeaponsOutClock({});
        FormsTest::TearDown();
    }
    void ConnectTo(TRadioButton* radio) {
        Connect(file_);
        Click(radio == Form1->RadioButton2 ? Form1->RadioButton3 : Form1->RadioButton2);
        Click(radio);
        ASSERT_TRUE(Form1->ADOTable1->Active());
    }
    static ui::DBGridStatus* MainStatus() { return Form1->DBGrid1->Finding()->Status(); }
    static QVariant CellRole(TDBGrid* grid, int row, int role) { return grid->Model()->index(row, 0).data(role); }
    static QStringList Column(TDBGrid* grid, int column) {
        QStringList values;
        for (int row = 0; row < grid->Model()->rowCount(); ++row) {
            values << grid->Model()->index(row, column).data().toString();
        }
        return values;
    }
    static void ClickHeader(TDBGrid* grid, int column) { ClickColumnTitle(grid, column); }

    TempDir folder_;
    std::string file_;
};

} // namespace

TEST_F(FindingTest, WeaponsOutStandOutAndThoseOutForMoreThanADayAreOverdue) {
    // The windows' register holds one log row, returned: (1, 10, 01.03.2026 08:00, 01.03.2026 20:00).
    ExecSql(file_, "INSERT INTO Kontrol VALUES (2, 11, '2026-11-18 08:00:00', NULL), "
                   "(3, 10, '2026-11-17 08:00:00', NULL), (1, 11, '2026-11-17 10:00:00', NULL), "
                   "(2, 10, '2026-11-17 09:59:00', NULL), (3, 11, '2026-11-18 09:20:00', ''), "
                   "(1, 10, '2026-11-19 08:00:00', NULL), (2, 11, NULL, NULL)");
    struct Case {
        const char* what;
        const char* color; // "" for none
        const char* tip;
    };
    const Case cases[] = {
        {"returned", "", ""},
        {"out two hours", "#fff1b8", "выдано 18.11.2026 08:00, 2 ч назад"},
        {"out 26 hours: overdue", "#ffc9c9", "выдано 17.11.2026 08:00, 26 ч назад — больше суток, не сдано"},
        {"out exactly a day: not yet", "#fff1b8", "выдано 17.11.2026 10:00, 24 ч назад"},
        {"a day and a minute", "#ffc9c9", "выдано 17.11.2026 09:59, 24 ч назад — больше суток, не сдано"},
        {"forty minutes, put back as an empty text", "#fff1b8", "выдано 18.11.2026 09:20, 40 мин назад"},
        {"taken tomorrow: a mistyped date", "#fff1b8", "выдано 19.11.2026 08:00 — позже, чем сейчас"},
        {"taken when nobody wrote", "#fff1b8", "выдано, дата выдачи не записана"},
    };
    ConnectTo(Form1->RadioButton3);
    Form3->Show();
    ASSERT_TRUE(WaitUntilActive(Form3));
    for (TDBGrid* grid : {Form1->DBGrid1, Form3->DBGrid1}) {
        SCOPED_TRACE(grid->Owner()->Name());
        ASSERT_EQ(grid->Model()->rowCount(), static_cast<int>(std::size(cases)));
        for (int row = 0; row < grid->Model()->rowCount(); ++row) {
            const Case& c = cases[row];
            SCOPED_TRACE(c.what);
            const QVariant brush = CellRole(grid, row, Qt::BackgroundRole);
            EXPECT_EQ(brush.isValid() ? brush.value<QBrush>().color().name() : QString(), QString::fromUtf8(c.color));
            // Every cell of the row stands out, not only the dates.
            EXPECT_EQ(grid->Model()->index(row, 2).data(Qt::BackgroundRole), brush);
            EXPECT_EQ(CellRole(grid, row, Qt::ToolTipRole).toString(), QString::fromUtf8(c.tip));
        }
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(FindingTest, TheFilterOnAnEmptyDatePutListsTheWeaponsOutAndTheMainWindowShowsIt) {
    ExecSql(file_, "INSERT INTO Kontrol VALUES (2, 11, '2026-11-18 08:00:00', NULL), "
                   "(3, 10, '2026-11-17 08:00:00', '2026-11-17 19:00:00'), (1, 11, '2026-11-16 10:00:00', NULL)");
    ConnectTo(Form1->RadioButton3);
    FocusGrid(Form1->DBGrid1);
    QTableView* view = Form1->DBGrid1->View();
    view->setCurrentIndex(view->model()->index(1, 3)); // the Date_put of a weapon out
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Column(Form1->DBGrid1, 2), QStringList({"18.11.2026 08:00:00", "16.11.2026 10:00:00"}));
    EXPECT_EQ(MainStatus()->FilterText(), QStringLiteral("Фильтр: Date_put пусто"));
    EXPECT_EQ(MainStatus()->PositionText(), QStringLiteral("Запись 1 из 2"));
    EXPECT_TRUE(MainStatus()->LiftButton()->isVisible());
    QTest::mouseClick(MainStatus()->LiftButton(), Qt::LeftButton);
    EXPECT_EQ(Form1->DBGrid1->Model()->rowCount(), 4);
    EXPECT_EQ(MainStatus()->FilterText(), QString());
    EXPECT_EQ(MainStatus()->PositionText(), QStringLiteral("Запись 2 из 4"));
}

// The focus stays where the clerk's last click left it: on the radio button that chose the table,
// on the inspector's OK button after a name search. The grid's keys work from there, on its
// current cell; copying stays the grid's own.
TEST_F(FindingTest, TheGridsKeysWorkFromWhereverTheFocusIsInItsWindow) {
    ExecSql(file_, "INSERT INTO Kontrol VALUES (2, 11, '2026-11-18 08:00:00', NULL), "
                   "(3, 10, '2026-11-17 08:00:00', '2026-11-17 19:00:00'), (1, 11, '2026-11-16 10:00:00', NULL)");
    ConnectTo(Form1->RadioButton3);
    ASSERT_EQ(QApplication::focusWidget(), Form1->RadioButton3->Widget());
    QTableView* view = Form1->DBGrid1->View();
    view->setCurrentIndex(view->model()->index(0, 2)); // Date_take, 01.03.2026 08:00:00

    Press(Qt::Key_F, Qt::ControlModifier);
    ui::DBGridFindBox* box = Form1->DBGrid1->Finding()->Finder().Box();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    TypeInto(box->Line(), QStringLiteral("08:00"));
    QTest::keyClick(box->Line(), Qt::Key_Return);
    EXPECT_EQ(Form1->ADOTable1->RecNo(), 2);
    // The keys reach the open box too; Ctrl+F there keeps what is typed, F3 is the box's.
    ReplaceText(box->Line(), QStringLiteral("10:00"));
    QTest::keyClick(box->Line(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(box->Line()->text(), QStringLiteral("10:00"));
    QTest::keyClick(box->Line(), Qt::Key_F3);
    EXPECT_EQ(Form1->ADOTable1->RecNo(), 4);
    QTest::keyClick(box->Line(), Qt::Key_Escape);
    ASSERT_TRUE(WaitUntilActive(Form1));
    Click(Form1->RadioButton3);
    ASSERT_EQ(QApplication::focusWidget(), Form1->RadioButton3->Widget());

    Press(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Column(Form1->DBGrid1, 2), QStringList({"18.11.2026 08:00:00", "17.11.2026 08:00:00",
                                                      "16.11.2026 10:00:00", "01.03.2026 08:00:00"}));
    Press(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Column(Form1->DBGrid1, 2).front(), QStringLiteral("01.03.2026 08:00:00"));
    view->setCurrentIndex(view->model()->index(1, 3)); // the empty Date_put of a weapon out
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(MainStatus()->FilterText(), QStringLiteral("Фильтр: Date_put пусто"));
    EXPECT_EQ(QApplication::focusWidget(), Form1->RadioButton3->Widget());

    // In the inspector, from the OK button the name search leaves the focus on.
    Click(Form1->RadioButton1);
    Form3->Show();
    ASSERT_TRUE(WaitUntilActive(Form3));
    Dialogs().AnswerText(QStringLiteral("ов"));
    Click(Form3->BitBtn2);
    ASSERT_EQ(QApplication::focusWidget(), Form3->BitBtn2->Widget());
    QTableView* inspector = Form3->DBGrid1->View();
    inspector->setCurrentIndex(inspector->model()->index(0, 2)); // Иванов, 111
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(MainStatus()->FilterText(), QStringLiteral("Фильтр: FIO содержит «ов», Telefon = «111»"));
    QApplication::clipboard()->setText(QStringLiteral("как было"));
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("как было"));
    EXPECT_TRUE(Messages().isEmpty());
}

// The box sits over the grid's lower right corner; a row found further down is scrolled to the
// foot of the grid, where the box would hide the very cell found.
TEST_F(FindingTest, TheFindBoxNeverHidesTheCellFound) {
    ExecSql(file_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                   "INSERT INTO Kontrol SELECT 1, 10, datetime('2026-10-01 08:00:00', '+' || i || ' days'), "
                   "datetime('2026-10-01 20:00:00', '+' || i || ' days') FROM n");
    ConnectTo(Form1->RadioButton3);
    FocusGrid(Form1->DBGrid1);
    QTableView* view = Form1->DBGrid1->View();
    view->setCurrentIndex(view->model()->index(0, 3));
    Press(Qt::Key_F, Qt::ControlModifier);
    ui::DBGridFindBox* box = Form1->DBGrid1->Finding()->Finder().Box();
    ASSERT_NE(box, nullptr);
    const auto found = [&] {
        const QRect cell = view->visualRect(view->currentIndex());
        return QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    };
    struct Case {
        const char* text;
        int recNo;
    };
    // Down to a row far off the screen, then one a few rows on, then back up.
    for (const Case& c : {Case{"05.11.2026", 36}, Case{"08.11.2026", 39}, Case{"03.10.2026", 3}}) {
        SCOPED_TRACE(c.text);
        ReplaceText(box->Line(), QString::fromUtf8(c.text));
        QTest::keyClick(box->Line(), Qt::Key_Return);
        ASSERT_EQ(Form1->ADOTable1->RecNo(), c.recNo);
        EXPECT_FALSE(found().intersects(box->frameGeometry()));
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    }
}

TEST_F(FindingTest, TheNameSearchsFilterIsShownOnTheMainWindowAndLiftedThere) {
    ConnectTo(Form1->RadioButton1);
    Form3->Show();
    ASSERT_TRUE(WaitUntilActive(Form3));
    Dialogs().AnswerText(QStringLiteral("петр"));
    Click(Form3->BitBtn2);
    EXPECT_EQ(MainStatus()->FilterText(), QStringLiteral("Фильтр: FIO содержит «петр»"));
    EXPECT_EQ(MainStatus()->PositionText(), QStringLiteral("Запись 1 из 1"));
    EXPECT_EQ(Form3->DBGrid1->Finding()->Status()->FilterText(), QStringLiteral("Фильтр: FIO содержит «петр»"));
    Form1->Show();
    ASSERT_TRUE(WaitUntilActive(Form1));
    Press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form1->ADOTable1->RecordCount(), 3);
    EXPECT_EQ(MainStatus()->FilterText(), QString());
    EXPECT_FALSE(Form1->ADOTable1->Filtered());
}

TEST_F(FindingTest, OrderFilterAndRowAreSharedWhileTheTableIsOpenAndEndWithAnotherTableOrConnection) {
    ExecSql(file_, "INSERT INTO Sotrudniki (ID_S, FIO, Telefon) VALUES (4, 'Абрамов', '111')");
    ConnectTo(Form1->RadioButton1);
    Form1->ADOTable1->SetRecNo(3); // Сидоров
    ClickHeader(Form1->DBGrid1, 1);
    ClickHeader(Form1->DBGrid1, 1); // FIO, descending
    Form3->Show();
    ASSERT_TRUE(WaitUntilActive(Form3));
    EXPECT_EQ(Column(Form3->DBGrid1, 1), QStringList({"Сидоров", "Петрова", "Иванов", "Абрамов"}));
    EXPECT_EQ(Form3->DBGrid1->View()->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(Form3->DBGrid1->View()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Form3->DBGrid1->Model()->CurrentRow(), 0);
    EXPECT_EQ(Form3->DBGrid1->Finding()->Status()->PositionText(), QStringLiteral("Запись 1 из 4"));
    // A filter set in the inspector is the main window's too.
    FocusGrid(Form3->DBGrid1);
    QTableView* inspector = Form3->DBGrid1->View();
    inspector->setCurrentIndex(inspector->model()->index(2, 2)); // Иванов, 111
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Column(Form1->DBGrid1, 1), QStringList({"Иванов", "Абрамов"}));
    EXPECT_EQ(MainStatus()->FilterText(), QStringLiteral("Фильтр: Telefon = «111»"));

    // Another table: neither order nor filter goes with it, nor comes back with the first.
    Click(Form1->RadioButton2);
    EXPECT_TRUE(Form1->ADOTable1->Order().empty());
    EXPECT_FALSE(Form1->ADOTable1->Filtered());
    EXPECT_EQ(Form1->DBGrid1->View()->horizontalHeader()->sortIndicatorSection(), -1);
    Click(Form1->RadioButton1);
    EXPECT_EQ(Column(Form1->DBGrid1, 0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(MainStatus()->FilterText(), QString());

    // Another connection ends them too.
    ClickHeader(Form1->DBGrid1, 1);
    Form1->ADOTable1->SetFilter({TFilterCondition::Containing("FIO", "ов")}, false);
    Connect(file_);
    EXPECT_TRUE(Form1->ADOTable1->Order().empty());
    EXPECT_EQ(Form1->ADOTable1->RecordCount(), 4);
    EXPECT_EQ(MainStatus()->PositionText(), QStringLiteral("Запись 1 из 4"));
}

} // namespace arsenal::test
