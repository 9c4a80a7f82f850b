// Numbers that refer to another table's rows, in the grid: the name drawn beside the number and
// never written, the list that offers the rows by any part of the name as the clerk types, the
// arrows, Enter, Tab, Escape, a click and Alt+Down in it, a typed number, and a number no row has.
// Every stored value is read back through a second connection.

#include "tests/support/Fixtures.h"
#include "tests/ui/DataControlsFixture.h"

#include "ui/db/DBGridModel.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

using arsenal::test::QueryOne;

namespace {

class ReferenceEntryTest : public DataControlsTest {
protected:
    // The list of rows the open cell editor offers, when it is shown.
    static QListView* List() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("referenceList") && w->isVisible()) {
                return static_cast<QListView*>(w);
            }
        }
        return nullptr;
    }
    static QStringList Offered() {
        QStringList rows;
        if (QListView* list = List()) {
            for (int i = 0; i < list->model()->rowCount(); ++i) {
                rows << list->model()->index(i, 0).data().toString();
            }
        }
        return rows;
    }
    static QString Marked() {
        QListView* list = List();
        return list && list->currentIndex().isValid() ? list->currentIndex().data().toString() : QString();
    }
    static QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    void OnCell(int row, int column) {
        FocusGrid(grid_);
        grid_->View()->setCurrentIndex(grid_->Model()->index(row, column));
    }
    // Pixels drawn in the cell right of its first `skip` pixels, which hold the number.
    int InkRightOf(int row, int column, int skip) {
        QTableView* view = grid_->View();
        const QRect cell = view->visualRect(grid_->Model()->index(row, column));
        const QImage image = view->viewport()->grab(cell).toImage();
        const QRgb background = image.pixel(image.width() - 2, 1);
        int ink = 0;
        for (int x = skip; x < image.width() - 2; ++x) {
            for (int y = 2; y < image.height() - 2; ++y) {
                ink += image.pixel(x, y) != background;
            }
        }
        return ink;
    }
    // The strongest contrast (WCAG's ratio of luminances) of a pixel between columns `from` and
    // `to` of a cell against the cell's background (its commonest colour), the cell's frame left
    // out: the ink at its fullest, wherever the text is drawn antialiased.
    double ContrastIn(int row, int column, int from, int to) {
        QTableView* view = grid_->View();
        const QRect cell = view->visualRect(grid_->Model()->index(row, column));
        const QImage image = view->viewport()->grab(cell).toImage();
        std::map<QRgb, int> seen;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                ++seen[image.pixel(x, y)];
            }
        }
        const QRgb background = std::max_element(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
                                    return a.second < b.second;
                                })->first;
        const auto luminance = [](QRgb c) {
            const auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
        };
        const double paper = luminance(background);
        double best = 1;
        const int frame = 4;
        for (int x = std::max(from, frame); x < std::min(to, image.width() - frame); ++x) {
            for (int y = frame; y < image.height() - frame; ++y) {
                const double ink = luminance(image.pixel(x, y));
                best = std::max(best, (std::max(ink, paper) + 0.05) / (std::min(ink, paper) + 0.05));
            }
        }
        return best;
    }
    std::string Log() const { return QueryOne(file_, "SELECT group_concat(ID_S || '/' || ID_G, ' ') FROM Kontrol"); }
};

// The file declares no references: the register's own are used. The name is drawn beside the number,
// apart from it; the cell's text is the number, and posting the row writes the number only.
TEST_F(ReferenceEntryTest, TheNameIsDrawnBesideTheNumberAndNeverWritten) {
    Open(file_, "Kontrol");
    grid_->View()->setCurrentIndex(grid_->Model()->index(0, 2));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("10"));
    EXPECT_EQ(grid_->NameBeside(0, 0), QStringLiteral("Иванов"));
    EXPECT_EQ(grid_->NameBeside(0, 1), QStringLiteral("ИЖ-71, ИЛ 001"));
    EXPECT_EQ(grid_->NameBeside(0, 2), QString());
    const int number = grid_->View()->fontMetrics().horizontalAdvance(QStringLiteral("10")) + 12;
    const int named = InkRightOf(0, 1, number);
    EXPECT_GT(named, 20) << "the weapon's model and number beside 10";
    EXPECT_GT(InkRightOf(0, 0, number), 20) << "the employee's name beside 1";
    // The columns are wide enough for a name.
    EXPECT_GT(grid_->View()->columnWidth(0), grid_->View()->columnWidth(2));

    // In the current cell, drawn in the selection's colours, the name reads as well as the number.
    FocusGrid(grid_);
    grid_->View()->setCurrentIndex(grid_->Model()->index(0, 1));
    const int cellWidth = grid_->View()->columnWidth(1);
    EXPECT_GE(ContrastIn(0, 1, number, cellWidth), 0.9 * ContrastIn(0, 1, 0, number))
        << "the name on the selection is as legible as the number beside it";

    // A posted row keeps the numbers as they were.
    table_->Edit();
    table_->FieldByName("Date_put")->SetAsString("02.03.2026");
    table_->Post();
    EXPECT_EQ(QueryOne(file_, "SELECT typeof(ID_S) || ' ' || ID_S || ' ' || typeof(ID_G) || ' ' || ID_G FROM Kontrol"),
              "integer 1 integer 10");
    table_->Close();

    // Where the table referred to is missing, the number alone is drawn.
    const std::string alone = folder_.Path("alone.mdb");
    arsenal::test::ExecSql(alone, "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME);"
                                  "INSERT INTO Kontrol VALUES (1, 10, '2026-03-01 08:00:00');");
    Open(alone, "Kontrol");
    grid_->View()->setCurrentIndex(grid_->Model()->index(0, 2));
    const int plain = InkRightOf(0, 1, 0);
    EXPECT_GT(plain, 0);
    EXPECT_GT(named, 3 * plain);
    table_->Close();

    // A number no row has is drawn with the table it should be in.
    arsenal::test::ExecSql(file_, "INSERT INTO Kontrol VALUES (9, 10, '2026-03-05 08:00:00', NULL)");
    Open(file_, "Kontrol");
    grid_->View()->setCurrentIndex(grid_->Model()->index(1, 2));
    EXPECT_EQ(grid_->NameBeside(1, 0), QStringLiteral("нет в Sotrudniki"));
    EXPECT_GT(InkRightOf(1, 0, number), 20);
    table_->Close();
}

TEST_F(ReferenceEntryTest, ChoosingByAnyPartOfTheNameStoresTheNumber) {
    Open(file_, "Kontrol");
    OnCell(0, 0);
    Type(QStringLiteral("ПЕТ"));
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(Offered(), QStringList{QStringLiteral("2 — Петрова")});
    EXPECT_EQ(Marked(), QStringLiteral("2 — Петрова"));
    EXPECT_TRUE(Editor()->hasFocus()) << "the list takes no focus";
    Press(Qt::Key_Return); // takes the row: the cell is written, the next one current
    EXPECT_EQ(List(), nullptr);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(grid_->View()->currentIndex(), grid_->Model()->index(0, 1));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("2"));

    // The weapon by its model; Up and Down move the mark.
    Type(QStringLiteral("-"));
    EXPECT_EQ(Offered(), (QStringList{QStringLiteral("10 — ИЖ-71, ИЛ 001"), QStringLiteral("11 — МР-133, ИЛ 002")}));
    Press(Qt::Key_Down);
    EXPECT_EQ(Marked(), QStringLiteral("11 — МР-133, ИЛ 002"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Return); // no cell open: the row is posted
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(Log(), "2/11");
    table_->Close();
}

TEST_F(ReferenceEntryTest, ATypedNumberIsItsRowAndANumberNoRowHasIsRefused) {
    Open(file_, "Kontrol");
    OnCell(0, 0);
    Type(QStringLiteral("3"));
    EXPECT_EQ(Marked(), QStringLiteral("3 — Сидоров"));
    Press(Qt::Key_Return);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("3"));

    // 12 is no employee's and no name holds it: no list, and Enter writes the number, which the
    // field refuses, naming the table.
    OnCell(0, 0);
    Type(QStringLiteral("12"));
    EXPECT_EQ(List(), nullptr);
    ExpectError();
    Press(Qt::Key_Return);
    EXPECT_EQ(LastMessage(), QStringLiteral("Поле \"ID_S\" может ссылаться только на строку таблицы \"Sotrudniki\", а "
                                            "строки с ID_S = 12 в ней нет."));
    EXPECT_TRUE(EditorOpen());
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Log(), "1/10");
    table_->Close();
}

TEST_F(ReferenceEntryTest, EscapeTabAClickAndAltDownInTheList) {
    Open(file_, "Kontrol");
    // Escape closes the list and keeps the text.
    OnCell(0, 0);
    Type(QStringLiteral("ов"));
    EXPECT_EQ(Offered(), (QStringList{QStringLiteral("1 — Иванов"), QStringLiteral("2 — Петрова"),
                                      QStringLiteral("3 — Сидоров")}));
    Press(Qt::Key_Escape);
    EXPECT_EQ(List(), nullptr);
    ASSERT_TRUE(EditorOpen());
    EXPECT_EQ(Editor()->text(), QStringLiteral("ов"));
    // Alt+Down opens it again; Tab takes the marked row and goes on to the next cell.
    Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(List(), nullptr);
    Press(Qt::Key_Down);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(grid_->View()->currentIndex().column(), 1);

    // Alt+Down on a cell with no editor open opens it with the first rows, the cell's own marked;
    // a click takes one.
    Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(EditorOpen());
    QListView* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Offered().size(), 2);
    EXPECT_EQ(Marked(), QStringLiteral("10 — ИЖ-71, ИЛ 001"));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QApplication::processEvents();
    EXPECT_EQ(Cell(0, 1), QStringLiteral("11"));
    table_->Post();
    EXPECT_EQ(Log(), "2/11");
    table_->Close();
}

// A cell near the screen's bottom right corner: the list and the calendar open above the cell and
// within the screen, whole, never past its edges.
TEST_F(ReferenceEntryTest, TheListAndTheCalendarStayWithinTheScreen) {
    Open(file_, "Kontrol");
    const QRect screen = form_->Widget()->screen()->availableGeometry();
    QTableView* view = grid_->View();
    const QRect cell = view->visualRect(grid_->Model()->index(0, 0));
    const QPoint corner = view->viewport()->mapToGlobal(cell.bottomRight());
    form_->Widget()->move(form_->Widget()->pos() + screen.bottomRight() - QPoint(20, 10) - corner);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view->viewport()->mapToGlobal(view->visualRect(grid_->Model()->index(0, 0)).bottomRight()) ==
               screen.bottomRight() - QPoint(20, 10);
    }));
    const auto check = [&](const QWidget* dropDown, const QLineEdit* editor) {
        ASSERT_NE(dropDown, nullptr);
        ASSERT_NE(editor, nullptr);
        const QRect shown = dropDown->geometry();
        const QRect line(editor->mapToGlobal(QPoint(0, 0)), editor->size());
        EXPECT_TRUE(screen.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        EXPECT_LE(shown.bottom(), line.top()) << "above the cell";
    };

    OnCell(0, 0);
    Type(QStringLiteral("ов"));
    check(List(), Editor());
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);

    OnCell(0, 2);
    Press(Qt::Key_F2);
    const QLineEdit* dateLine = Editor();
    Press(Qt::Key_Down, Qt::AltModifier);
    check(QApplication::activePopupWidget(), dateLine);
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    table_->Close();
}

// An Access file's relationships say what refers to what: Northwind's orders show the employee.
TEST_F(ReferenceEntryTest, AnAccessFilesRelationshipsGiveTheNames) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    const std::string access = arsenal::test::CopyFixture(folder_, "nwind.mdb");
    Open(access, "Orders");
    const TField* employee = table_->FieldByName("EmployeeID");
    ASSERT_NE(employee, nullptr);
    const int column = employee->Index();
    const int order = table_->FieldByName("OrderID")->Index();
    ASSERT_EQ(Cell(0, order).size(), 5);
    ASSERT_EQ(Cell(0, column).size(), 1);
    grid_->View()->scrollTo(grid_->Model()->index(0, column));
    grid_->View()->setCurrentIndex(grid_->Model()->index(1, column));
    // One digit and the employee's surname beside it draw more than the five digits of the order.
    EXPECT_GT(InkRightOf(0, column, 0), InkRightOf(0, order, 0));
    table_->Close();
}

} // namespace
