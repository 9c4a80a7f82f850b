// Finding rows through the grid as a clerk does: a click on a column's header sorts by it and a
// second click the other way, with the header's mark and the current row kept; Ctrl+F, F3 and
// Shift+F3 find in the current column and say what they did without an error box; a filter by the
// current cell is shown in the status line and lifted by its button and by Ctrl+Shift+L; the line
// tells the position and the count through moves, inserts and deletes; the context menu offers
// all of it with its keys. Every grid on the dataset shows the same.

#include "tests/support/Fixtures.h"
#include "tests/ui/DataControlsFixture.h"

#include "ui/db/DBGridFind.h"
#include "ui/db/DBGridFinding.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridStatus.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

using arsenal::test::QueryOne;
using arsenal::test::ReplaceText;

namespace {

// Sotrudniki of the windows' register, three more: (1 Иванов 111), (2 Петрова 222), (3 Сидоров
// 333), (4 Иванов 444), (5 Ёлкина, no phone), (6 Петрова 222).
const char* const kMoreEmployees = "INSERT INTO Sotrudniki (ID_S, FIO, Telefon) VALUES (4, 'Иванов', '444'), "
                                   "(5, 'Ёлкина', NULL), (6, 'Петрова', '222')";

class GridFindingTest : public DataControlsTest {
protected:
    void SetUp() override {
        DataControlsTest::SetUp();
        arsenal::test::ExecSql(file_, kMoreEmployees);
        Open(file_, "Sotrudniki");
        FocusGrid(grid_);
    }

    arsenal::ui::DBGridFinding& Finding() const { return *grid_->Finding(); }
    QString Status() const { return Finding().Status()->PositionText(); }
    QString Filter() const { return Finding().Status()->FilterText(); }

    // The ID_S column top to bottom, as the grid shows it.
    QStringList Ids(TDBGrid* grid = nullptr) const {
        TDBGrid* g = grid ? grid : grid_;
        QStringList ids;
        for (int row = 0; row < g->Model()->rowCount(); ++row) {
            ids << g->Model()->index(row, 0).data().toString();
        }
        return ids;
    }
    QString CurrentId() const { return QString::fromStdString(table_->FieldByName("ID_S")->AsString()); }

    void ClickHeader(int column) { arsenal::test::ClickColumnTitle(grid_, column); }
    // The column the header marks as sorted, and which way; -1 for none.
    static int Marked(TDBGrid* grid, Qt::SortOrder* order) {
        QHeaderView* header = grid->View()->horizontalHeader();
        *order = header->sortIndicatorOrder();
        return header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
    }
    void GoTo(int row, int column) {
        grid_->View()->setCurrentIndex(grid_->Model()->index(row, column));
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(GridFindingTest, HeaderClicksSortUpThenDownKeepingTheCurrentRowAndTheMarkSaysWhichWay) {
    GoTo(3, 1); // employee 4
    ClickHeader(1);
    // Ascending by FIO (Ё before А, as the engine compares), rows with the same name in the key's
    // order: the sort is stable.
    EXPECT_EQ(Ids(), QStringList({"5", "1", "4", "2", "6", "3"}));
    EXPECT_EQ(CurrentId(), "4");
    EXPECT_EQ(GridRow(), 2);
    Qt::SortOrder order;
    EXPECT_EQ(Marked(grid_, &order), 1);
    EXPECT_EQ(order, Qt::AscendingOrder);

    ClickHeader(1);
    EXPECT_EQ(Ids(), QStringList({"3", "2", "6", "1", "4", "5"}));
    EXPECT_EQ(CurrentId(), "4");
    EXPECT_EQ(GridRow(), 4);
    EXPECT_EQ(Marked(grid_, &order), 1);
    EXPECT_EQ(order, Qt::DescendingOrder);

    // Another column starts ascending; NULL comes first.
    ClickHeader(2);
    EXPECT_EQ(Ids(), QStringList({"5", "1", "2", "6", "3", "4"}));
    EXPECT_EQ(Marked(grid_, &order), 2);
    EXPECT_EQ(order, Qt::AscendingOrder);
    EXPECT_EQ(CurrentId(), "4");

    // The keys sort by the current column, the menu's sort items are checked for it.
    GoTo(0, 0);
    Press(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ids(), QStringList({"6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(CurrentId(), "5");
    EXPECT_EQ(Marked(grid_, &order), 0);
    EXPECT_EQ(order, Qt::DescendingOrder);
    Press(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ids(), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_TRUE(TestDialogs().Record().empty());
}

TEST_F(GridFindingTest, EveryGridOnTheDatasetShowsTheSameOrderFilterAndCurrentRow) {
    auto* second = new TDBGrid(form_.get());
    second->SetParent(form_.get());
    second->SetBounds(8, 340, 600, 60);
    second->SetDataSource(source_);
    second->Widget()->show();
    ClickHeader(1);
    ClickHeader(1);
    EXPECT_EQ(Ids(second), Ids());
    Qt::SortOrder order;
    EXPECT_EQ(Marked(second, &order), 1);
    EXPECT_EQ(order, Qt::DescendingOrder);
    GoTo(2, 2); // employee 6, phone 222
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ids(second), QStringList({"2", "6"}));
    EXPECT_EQ(second->Finding()->Status()->FilterText(), QStringLiteral("Фильтр: Telefon = «222»"));
    EXPECT_EQ(second->Model()->CurrentRow(), 1);
    EXPECT_EQ(second->Finding()->Status()->PositionText(), QStringLiteral("Запись 2 из 2"));
}

TEST_F(GridFindingTest, FindMovesToTheNextAndPreviousMatchInTheCurrentColumnAndSaysWhatItDid) {
    GoTo(0, 1);
    Press(Qt::Key_F, Qt::ControlModifier);
    arsenal::ui::DBGridFindBox* box = Finding().Finder().Box();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    EXPECT_EQ(QApplication::focusWidget(), box->Line());
    arsenal::test::TypeInto(box->Line(), QStringLiteral("ПЕТР"));
    QTest::keyClick(box->Line(), Qt::Key_Return);
    EXPECT_EQ(CurrentId(), "2");
    EXPECT_EQ(GridRow(), 1);
    EXPECT_EQ(grid_->View()->currentIndex().column(), 1);
    QTest::keyClick(box->Line(), Qt::Key_F3);
    EXPECT_EQ(CurrentId(), "6");
    // Past the last match: on from the first row, and said so.
    QTest::keyClick(box->Line(), Qt::Key_F3);
    EXPECT_EQ(CurrentId(), "2");
    EXPECT_EQ(box->Note(), QStringLiteral("Поиск продолжен с начала"));
    QTest::mouseClick(box->PreviousButton(), Qt::LeftButton);
    EXPECT_EQ(CurrentId(), "6");
    EXPECT_EQ(box->Note(), QStringLiteral("Поиск продолжен с конца"));
    // ё is е, and a text no row holds moves nothing and raises no error box.
    ReplaceText(box->Line(), QStringLiteral("елк"));
    QTest::keyClick(box->Line(), Qt::Key_Return);
    EXPECT_EQ(CurrentId(), "5");
    ReplaceText(box->Line(), QStringLiteral("Смирнов"));
    QTest::keyClick(box->Line(), Qt::Key_Return);
    EXPECT_EQ(CurrentId(), "5");
    EXPECT_EQ(box->Note(), QStringLiteral("Не найдено: «Смирнов» в поле «FIO»"));
    EXPECT_EQ(Status(), QStringLiteral("Не найдено: «Смирнов» в поле «FIO»"));
    EXPECT_TRUE(TestDialogs().Record().empty());

    // Escape closes the box; F3 and Shift+F3 in the grid go on with the last text, in the
    // column the grid is in now.
    QTest::keyClick(box->Line(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    FocusGrid(grid_);
    GoTo(0, 2);
    box->Line()->setText(QString());
    Finding().Finder().Find(QStringLiteral("22"), false);
    EXPECT_EQ(CurrentId(), "2");
    Press(Qt::Key_F3);
    EXPECT_EQ(CurrentId(), "6");
    Press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(CurrentId(), "2");
    EXPECT_EQ(Status(), QStringLiteral("Запись 2 из 6"));
}

// A column of numbers shows beside them the names of the rows they refer to, and the clerk searches
// for what is shown: a part of a name (ё as е) lands on the rows whose number names it, F3 and
// Shift+F3 go on so; a number is found as before, and a name nobody in the log has is not.
TEST_F(GridFindingTest, FindInAColumnOfNumbersFindsTheNamesShownBesideThem) {
    arsenal::test::ExecSql(file_, "INSERT INTO Kontrol VALUES (5, 11, '2026-03-02 08:00:00', NULL), "
                                  "(2, 10, '2026-03-03 08:00:00', '2026-03-03 20:00:00'), "
                                  "(5, 10, '2026-03-04 08:00:00', NULL)");
    Open(file_, "Kontrol");
    FocusGrid(grid_);
    const auto row = [this] {
        return QString::fromStdString(table_->FieldByName("ID_S")->AsString() + "/" +
                                      table_->FieldByName("ID_G")->AsString());
    };
    GoTo(0, 0);
    Finding().Finder().Find(QStringLiteral("елкина"), false);
    EXPECT_EQ(row(), "5/11");
    Press(Qt::Key_F3);
    EXPECT_EQ(row(), "5/10");
    Press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(row(), "5/11");
    // Both Петрова (2 and 6) are named; only 2 took a weapon.
    Finding().Finder().Find(QStringLiteral("ПЕТРОВА"), false);
    EXPECT_EQ(row(), "2/10");
    // A weapon by its model in ID_G.
    GoTo(0, 1);
    Finding().Finder().Find(QStringLiteral("мр-133"), false);
    EXPECT_EQ(row(), "5/11");
    GoTo(0, 0);
    Finding().Finder().Find(QStringLiteral("2"), false);
    EXPECT_EQ(row(), "2/10");
    Finding().Finder().Find(QStringLiteral("Сидоров"), false);
    EXPECT_EQ(row(), "2/10");
    EXPECT_EQ(Status(), QStringLiteral("Не найдено: «Сидоров» в поле «ID_S»"));
    EXPECT_TRUE(TestDialogs().Record().empty());
}

// The box stays open while the clerk moves about the grid: it names the column it will search.
TEST_F(GridFindingTest, TheOpenFindBoxNamesTheColumnItSearches) {
    GoTo(0, 1);
    Press(Qt::Key_F, Qt::ControlModifier);
    arsenal::ui::DBGridFindBox* box = Finding().Finder().Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Field(), QStringLiteral("Искать в поле «FIO»:"));
    GoTo(2, 2);
    EXPECT_EQ(box->Field(), QStringLiteral("Искать в поле «Telefon»:"));
    ReplaceText(box->Line(), QStringLiteral("444"));
    QTest::keyClick(box->Line(), Qt::Key_Return);
    EXPECT_EQ(CurrentId(), "4");
    // Another table: its columns.
    table_->Close();
    table_->SetTableName("Guns");
    table_->Open();
    EXPECT_EQ(box->Field(), QStringLiteral("Искать в поле «ID_G»:"));
}

// A clerk searches for a whole name that is not there: the note is long, and the line beside the
// scroll bar has the room of the grid's width alone.
TEST_F(GridFindingTest, ALongNoteLeavesTheFilterItsButtonAndTheScrollBarInSight) {
    GoTo(1, 2); // Петрова, 222
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    GoTo(0, 1);
    Press(Qt::Key_F, Qt::ControlModifier);
    arsenal::ui::DBGridFindBox* box = Finding().Finder().Box();
    ASSERT_NE(box, nullptr);
    const int boxWidth = box->width();
    const QString text = QStringLiteral("Константинопольский Вениамин Аркадьевич, которого здесь нет");
    ReplaceText(box->Line(), text);
    QTest::keyClick(box->Line(), Qt::Key_Return);
    QApplication::processEvents();
    const QString note = QStringLiteral("Не найдено: «%1» в поле «FIO»").arg(text);
    EXPECT_EQ(Status(), note);
    EXPECT_EQ(box->Note(), note);
    // The box keeps its width and shows the note whole, wrapped within it.
    EXPECT_EQ(box->width(), boxWidth);
    const QList<QLabel*> labels = box->findChildren<QLabel*>();
    const auto shown = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text().startsWith(QStringLiteral("Не найдено"));
    });
    ASSERT_NE(shown, labels.end());
    EXPECT_EQ((*shown)->text(), note);
    EXPECT_GE((*shown)->height(), (*shown)->heightForWidth((*shown)->width()));
    EXPECT_TRUE(box->rect().contains((*shown)->geometry()));
    EXPECT_EQ(Filter(), QStringLiteral("Фильтр: Telefon = «222»"));
    // Nothing of the line is cut off: each part has the width its text needs, the lift button
    // lies within the grid, and the scroll bar keeps room to be used.
    QTableView* view = grid_->View();
    arsenal::ui::DBGridStatus* status = Finding().Status();
    EXPECT_GE(status->width(), status->sizeHint().width());
    for (QWidget* part : status->findChildren<QWidget*>()) {
        if (part->isVisible()) {
            EXPECT_GE(part->width(), part->sizeHint().width()) << part->metaObject()->className();
        }
    }
    QToolButton* lift = status->LiftButton();
    EXPECT_TRUE(lift->isVisible());
    EXPECT_TRUE(view->rect().contains(QRect(lift->mapTo(view, QPoint(0, 0)), lift->size())));
    EXPECT_GE(view->horizontalScrollBar()->width(), 3 * view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

TEST_F(GridFindingTest, FindPostsTheRowBeingTypedFirst) {
    GoTo(0, 2);
    Type(QStringLiteral("999"));
    ASSERT_TRUE(EditorOpen());
    Press(Qt::Key_F, Qt::ControlModifier);
    arsenal::ui::DBGridFindBox* box = Finding().Finder().Box();
    ASSERT_NE(box, nullptr);
    ReplaceText(box->Line(), QStringLiteral("444"));
    QTest::keyClick(box->Line(), Qt::Key_Return);
    EXPECT_EQ(QueryOne(file_, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1"), "999");
    EXPECT_EQ(CurrentId(), "4");
    EXPECT_EQ(table_->State(), dsBrowse);
}

TEST_F(GridFindingTest, AFilterByTheCurrentCellIsShownAndLiftedByItsButtonOrItsKey) {
    GoTo(3, 1); // Иванов, employee 4
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ids(), QStringList({"1", "4"}));
    EXPECT_EQ(CurrentId(), "4"); // the row filtered by stays current
    EXPECT_EQ(Filter(), QStringLiteral("Фильтр: FIO = «Иванов»"));
    EXPECT_EQ(Status(), QStringLiteral("Запись 2 из 2"));
    QToolButton* lift = Finding().Status()->LiftButton();
    EXPECT_TRUE(lift->isVisible());
    QTest::mouseClick(lift, Qt::LeftButton);
    EXPECT_EQ(Ids().size(), 6);
    EXPECT_EQ(CurrentId(), "4");
    EXPECT_EQ(Filter(), QString());
    EXPECT_FALSE(lift->isVisible());

    // A second condition narrows the first; an empty cell keeps the rows where it is empty.
    GoTo(1, 2); // Петрова, 222
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ids(), QStringList({"2", "6"}));
    GoTo(1, 1);
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ids(), QStringList({"2", "6"}));
    EXPECT_EQ(Filter(), QStringLiteral("Фильтр: Telefon = «222», FIO = «Петрова»"));
    // Lifted from anywhere in the window.
    auto* elsewhere = new QLineEdit(form_->Widget());
    elsewhere->show();
    elsewhere->setFocus();
    ASSERT_TRUE(elsewhere->hasFocus());
    Press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ids().size(), 6);
    FocusGrid(grid_);
    GoTo(4, 2); // Ёлкина, no telephone
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ids(), QStringList({"5"}));
    EXPECT_EQ(Filter(), QStringLiteral("Фильтр: Telefon пусто"));
    EXPECT_TRUE(TestDialogs().Record().empty());
}

TEST_F(GridFindingTest, ThePositionAndCountFollowMovesInsertsAndDeletes) {
    EXPECT_EQ(Status(), QStringLiteral("Запись 1 из 6"));
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(Status(), QStringLiteral("Запись 3 из 6"));
    Press(Qt::Key_Insert);
    EXPECT_EQ(Status(), QStringLiteral("Новая запись (записей: 6)"));
    Type(QStringLiteral("7"));
    Press(Qt::Key_Tab);
    Type(QStringLiteral("Орлов"));
    EXPECT_EQ(Status(), QStringLiteral("Новая запись (записей: 6)"));
    table_->Post(); // the new row goes where its key puts it, last
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki"), "7");
    EXPECT_EQ(Status(), QStringLiteral("Запись 7 из 7"));
    TestDialogs().Press(arsenal::ui::MsgButton::OK);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Status(), QStringLiteral("Запись 6 из 6"));
    table_->Close();
    EXPECT_EQ(Status(), QString());
}

TEST_F(GridFindingTest, TheContextMenuOffersTheActionsWithTheirKeysInRussian) {
    GoTo(1, 1); // Петрова
    const std::unique_ptr<QMenu> menu = Finding().MakeMenu();
    struct Item {
        QString text;
        QString key;
        bool enabled;
    };
    std::vector<Item> items;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            items.push_back({a->text(), a->shortcut().toString(QKeySequence::PortableText), a->isEnabled()});
        }
    }
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Сортировать по возрастанию (FIO)"), QStringLiteral("Ctrl+Shift+Up")},
        {QStringLiteral("Сортировать по убыванию (FIO)"), QStringLiteral("Ctrl+Shift+Down")},
        {QStringLiteral("Найти…"), QStringLiteral("Ctrl+F")},
        {QStringLiteral("Найти далее"), QStringLiteral("F3")},
        {QStringLiteral("Найти ранее"), QStringLiteral("Shift+F3")},
        {QStringLiteral("Только строки, где FIO = «Петрова»"), QStringLiteral("Ctrl+Shift+F")},
        {QStringLiteral("Снять фильтр"), QStringLiteral("Ctrl+Shift+L")},
        {QStringLiteral("Копировать ячейку"), QStringLiteral("Ctrl+C")},
    };
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].first);
        EXPECT_EQ(items[i].key, expected[i].second) << items[i].text.toStdString();
        // Nothing to lift yet.
        EXPECT_EQ(items[i].enabled, i != 6) << items[i].text.toStdString();
    }

    // Once sorted the table's own order is offered back.
    ClickHeader(1);
    const std::unique_ptr<QMenu> sorted = Finding().MakeMenu();
    QAction* own = nullptr;
    for (QAction* a : sorted->actions()) {
        own = a->text() == QStringLiteral("Исходный порядок строк") ? a : own;
    }
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(Finding().SortUpAction()->isChecked());
    own->trigger();
    EXPECT_EQ(Ids(), QStringList({"1", "2", "3", "4", "5", "6"}));
    Qt::SortOrder order;
    EXPECT_EQ(Marked(grid_, &order), -1);

    // Copy takes the whole text of the current cell.
    GoTo(4, 1);
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ёлкина"));
}

// A keyboard without the menu key opens the menu with Shift+F10, as with the menu key: for the
// current cell, beside it.
TEST_F(GridFindingTest, ShiftF10OpensTheMenuOfTheCurrentCell) {
    GoTo(4, 1); // Ёлкина
    QStringList texts;
    QRect at;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) {
            for (QAction* a : menu->actions()) {
                texts << a->text();
            }
            at = menu->geometry();
            menu->close();
        }
    });
    Press(Qt::Key_F10, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(texts.contains(QStringLiteral("Только строки, где FIO = «Ёлкина»"))) << texts.join('|').toStdString();
    QTableView* view = grid_->View();
    const QRect cell = view->visualRect(view->currentIndex());
    const QRect shown(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    EXPECT_TRUE(shown.contains(at.topLeft())) << at.left() << "," << at.top();
    EXPECT_EQ(CurrentId(), "5");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(GridFindingTest, AHeaderClickSortsTheRowsOfAnAccessFileStablyEitherWay) {
    ARSENAL_REQUIRE_FIXTURE("ASampleDatabase.accdb");
    Open(arsenal::test::CopyFixture(folder_, "ASampleDatabase.accdb"), "Asset Items");
    int make = -1;
    for (int c = 0; c < grid_->Model()->columnCount(); ++c) {
        make = grid_->Model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Make") ? c : make;
    }
    ASSERT_GE(make, 0);
    // The rows as the file holds them, (number, make), stably sorted by make in the test: the
    // order the grid must show, ties in the file's order.
    std::vector<std::pair<QString, QString>> rows;
    for (int r = 0; r < grid_->Model()->rowCount(); ++r) {
        rows.emplace_back(Cell(r, 0), Cell(r, make));
    }
    ASSERT_EQ(rows.size(), 65u);
    const auto shown = [&] {
        std::vector<std::pair<QString, QString>> now;
        for (int r = 0; r < grid_->Model()->rowCount(); ++r) {
            now.emplace_back(Cell(r, 0), Cell(r, make));
        }
        return now;
    };
    const auto byteOrder = [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); };
    GoTo(10, make);
    const QString current = Cell(10, 0);
    std::vector<std::pair<QString, QString>> up = rows;
    std::stable_sort(up.begin(), up.end(), [&](const auto& a, const auto& b) { return byteOrder(a.second, b.second); });
    ClickHeader(make);
    EXPECT_EQ(shown(), up);
    EXPECT_EQ(Cell(GridRow(), 0), current);
    std::vector<std::pair<QString, QString>> down = rows;
    std::stable_sort(down.begin(), down.end(),
                     [&](const auto& a, const auto& b) { return byteOrder(b.second, a.second); });
    ClickHeader(make);
    EXPECT_EQ(shown(), down);
    EXPECT_EQ(Cell(GridRow(), 0), current);
    EXPECT_TRUE(TestDialogs().Record().empty());
}
