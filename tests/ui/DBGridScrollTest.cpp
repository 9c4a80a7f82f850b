// The grid over long tables: the scroll bar stands for the row numbers of the whole table while
// the view holds only the rows on screen; thumb, wheel, page keys and the last row, as a clerk
// reaches them.

#include "tests/ui/DataControlsFixture.h"

#include "ui/db/DBGridModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace {

constexpr int kLongRows = 1000000;

// Where the scroll bar's thumb and groove are now.
struct Thumb {
    QRect handle;
    QRect groove;
};

Thumb ThumbOf(QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    QStyle* style = bar->style();
    return {style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar),
            style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar)};
}

// Whether any pixel of the rectangle is dark, as text is.
bool HasInk(const QImage& image, const QRect& rect) {
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class LongTableTest : public DataControlsTest {
protected:
    static void SetUpTestSuite() {
        longFolder_ = std::make_unique<arsenal::test::TempDir>();
        longFile_ = arsenal::test::MakeLongKontrol(*longFolder_, kLongRows);
    }
    static void TearDownTestSuite() { longFolder_.reset(); }

    void OpenLong() {
        Open(longFile_, "Kontrol");
        ASSERT_EQ(grid_->Model()->rowCount(), kLongRows);
    }
    QTableView* View() const { return grid_->View(); }
    int RowHeight() const { return View()->verticalHeader()->defaultSectionSize(); }
    // Rows wholly on screen.
    int FullRows() const { return View()->viewport()->height() / RowHeight(); }
    int TopRow() const { return View()->indexAt(QPoint(5, 2)).row(); }

    static std::unique_ptr<arsenal::test::TempDir> longFolder_;
    static std::string longFile_;
};

std::unique_ptr<arsenal::test::TempDir> LongTableTest::longFolder_;
std::string LongTableTest::longFile_;

TEST_F(LongTableTest, ThumbDraggedToTheMiddleShowsTheRowsThereAndAClickLandsOnThatRecord) {
    OpenLong();
    QScrollBar* bar = View()->verticalScrollBar();
    ASSERT_EQ(bar->maximum(), kLongRows - FullRows());
    const Thumb thumb = ThumbOf(bar);
    ASSERT_TRUE(thumb.handle.isValid());
    const int x = thumb.handle.center().x();
    const int from = thumb.handle.center().y();
    const int to = thumb.groove.center().y();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, from));
    for (int y = from; y <= to; y += 7) {
        QTest::mouseMove(bar, QPoint(x, y));
    }
    QTest::mouseMove(bar, QPoint(x, to));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, to));
    QApplication::processEvents();

    // A pixel of the thumb's travel is worth this many rows.
    const double rowsPerPixel = double(bar->maximum()) / (thumb.groove.height() - thumb.handle.height());
    EXPECT_NEAR(bar->value(), bar->maximum() / 2, 2 * rowsPerPixel + 1);
    const int top = bar->value();
    EXPECT_EQ(TopRow(), top);
    EXPECT_EQ(View()->indexAt(QPoint(5, 2)).data().toString(), QString::number(top + 1));
    EXPECT_EQ(table_->RecNo(), 1) << "scrolling moves no row";

    // The third row on screen is the record three rows below the thumb's number.
    const QModelIndex third = grid_->Model()->index(top + 2, 1);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, View()->visualRect(third).center());
    EXPECT_EQ(table_->RecNo(), top + 3);
    EXPECT_EQ(table_->FieldByName("ID_S")->AsString(), std::to_string(top + 3));
    EXPECT_EQ(GridRow(), top + 2);
}

TEST_F(LongTableTest, WheelScrollsWithoutMovingTheRowAndPageKeysMoveItAScreenAtATime) {
    OpenLong();
    FocusGrid(grid_);
    QScrollBar* bar = View()->verticalScrollBar();
    const QPoint at = View()->viewport()->rect().center();
    QWheelEvent down(at, View()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(View()->viewport(), &down);
    const int lines = QApplication::wheelScrollLines();
    EXPECT_EQ(bar->value(), lines);
    EXPECT_EQ(TopRow(), lines);
    EXPECT_EQ(table_->RecNo(), 1);

    const int full = FullRows();
    Press(Qt::Key_PageDown);
    EXPECT_EQ(table_->RecNo(), 1 + full);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(table_->RecNo(), 1 + 2 * full);
    EXPECT_GT(TopRow(), lines) << "the view follows the current row";
    Press(Qt::Key_PageUp);
    EXPECT_EQ(table_->RecNo(), 1 + full);
    EXPECT_EQ(GridRow(), full);

    const int top = TopRow();
    QWheelEvent up(at, View()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(View()->viewport(), &up);
    EXPECT_EQ(TopRow(), top - lines);
    EXPECT_EQ(table_->RecNo(), 1 + full);
}

TEST_F(LongTableTest, LastRowIsReachedAndPaintedWhileTheViewHoldsOnlyTheRowsOnScreen) {
    OpenLong();
    QTableView* view = View();
    // Sections of the row header for the rows on screen, never one per row of the table.
    EXPECT_LE(view->verticalHeader()->count(), FullRows() + 1);
    FocusGrid(grid_);
    Press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table_->RecNo(), kLongRows);
    EXPECT_LE(view->verticalHeader()->count(), FullRows() + 1);

    const QModelIndex last = grid_->Model()->index(kLongRows - 1, 0);
    const QRect cell = view->visualRect(last);
    ASSERT_TRUE(view->viewport()->rect().contains(cell)) << "the last row is wholly on screen";
    const QImage image = view->viewport()->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const auto device = [scale](const QRect& r) { return QRect((r.topLeft() * scale), (r.size() * scale)); };
    EXPECT_TRUE(HasInk(image, device(cell.adjusted(2, 2, -2, -2)))) << "its number is drawn";
    const QRect below(0, cell.bottom() + 2, view->viewport()->width(), view->viewport()->height());
    EXPECT_FALSE(HasInk(image, device(below))) << "nothing is drawn under the last row";

    // Dragging the thumb to the end of its groove shows the same last rows.
    Press(Qt::Key_Home, Qt::ControlModifier);
    QScrollBar* bar = view->verticalScrollBar();
    const Thumb thumb = ThumbOf(bar);
    const QPoint grip = thumb.handle.center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(bar, QPoint(grip.x(), thumb.groove.center().y()));
    QTest::mouseMove(bar, QPoint(grip.x(), thumb.groove.bottom() + 40));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), thumb.groove.bottom() + 40));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(last)));
    EXPECT_EQ(view->indexAt(view->visualRect(last).center()).row(), kLongRows - 1);
}

TEST_F(LongTableTest, RowHeaderModelStaysConsistentThroughScrollingResizingAndEditing) {
    const std::string file = arsenal::test::MakeLongKontrol(folder_, 200, "two_hundred.mdb");
    Open(file, "Kontrol");
    QTableView* view = View();
    QAbstractItemModelTester rows(view->verticalHeader()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester cells(grid_->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    FocusGrid(grid_);
    Press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    // Down on the last row appends: the new row shows below it and the table scrolls to it.
    Press(Qt::Key_Down);
    ASSERT_EQ(table_->State(), dsInsert);
    EXPECT_EQ(grid_->Model()->rowCount(), 201);
    EXPECT_EQ(GridRow(), 200);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(grid_->Model()->index(200, 0))));
    Press(Qt::Key_Up);
    EXPECT_EQ(grid_->Model()->rowCount(), 200);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 200 - FullRows());

    // A smaller window shows fewer rows, the current one still among them.
    const int before = view->verticalHeader()->count();
    form_->SetBounds(form_->Left(), form_->Top(), form_->Width(), form_->Height() / 2);
    grid_->SetBounds(grid_->Left(), grid_->Top(), grid_->Width(), grid_->Height() / 2);
    QApplication::processEvents();
    EXPECT_LT(view->verticalHeader()->count(), before);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 200 - FullRows());

    view->verticalScrollBar()->setValue(50);
    table_->Delete();
    table_->Refresh();
    EXPECT_EQ(grid_->Model()->rowCount(), 199);
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(TopRow(), 0);
    table_->Close();
    EXPECT_EQ(view->verticalHeader()->count(), 0);
}

namespace {

// The parts of a widget painted while the events queued so far are handled.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintedRegion() override { widget_->removeEventFilter(this); }
    QRegion After(const std::function<void()>& action) {
        QApplication::processEvents();
        painted_ = QRegion();
        action();
        QApplication::processEvents();
        return painted_;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            painted_ += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    QWidget* widget_;
    QRegion painted_;
};

} // namespace

// Every change of the rows on screen is painted at once, wherever the table is scrolled: the view
// places the rows on screen itself, where the table view would look them up in a row header that
// holds only those rows. Each case stands on a row at the top, in the middle and at the end.
TEST_F(LongTableTest, EveryChangeOfTheRowsOnScreenIsPaintedAtOnceWhereverTheTableIsScrolled) {
    const std::string file = arsenal::test::MakeLongKontrol(folder_, 200, "two_hundred.mdb");
    Open(file, "Kontrol");
    QTableView* view = View();
    FocusGrid(grid_);
    struct Action {
        const char* what;
        std::function<void(int recNo)> prepare;
        std::function<void(int recNo)> run;
    };
    const auto nothing = [](int) {};
    const Action actions[] = {
        {"another program changes the row, then refresh",
         [&](int recNo) {
             arsenal::test::Connection(file).Exec("UPDATE Kontrol SET ID_G = ID_G + 1000 WHERE ID_S = " +
                                                  std::to_string(recNo));
         },
         [&](int) { nav_->BtnClick(nbRefresh); }},
        {"insert", nothing, [&](int) { nav_->BtnClick(nbInsert); }},
        {"insert abandoned", [&](int) { nav_->BtnClick(nbInsert); }, [&](int) { nav_->BtnClick(nbCancel); }},
        {"delete", [&](int) { TestDialogs().Press(arsenal::ui::MsgButton::OK); },
         [&](int) { nav_->BtnClick(nbDelete); }},
    };
    for (int recNo : {150, 1, 100}) {
        for (const Action& a : actions) {
            table_->SetRecNo(recNo);
            a.prepare(recNo);
            QApplication::processEvents();
            const int row = GridRow();
            const QModelIndex cell = grid_->Model()->index(row, 1);
            ASSERT_TRUE(view->viewport()->rect().contains(view->visualRect(cell))) << recNo << ", " << a.what;
            // The row stood on and the rows on screen below it.
            QRegion changed;
            for (int r = row; r < grid_->Model()->rowCount(); ++r) {
                const QRect rect = view->visualRect(grid_->Model()->index(r, 1));
                if (rect.top() >= view->viewport()->height()) {
                    break;
                }
                changed += rect.intersected(view->viewport()->rect());
            }

            PaintedRegion painted(view->viewport());
            const QRegion region = painted.After([&] { a.run(recNo); });
            EXPECT_TRUE((changed - region).isEmpty())
                << "row " << recNo << ", " << a.what << ": the rows on screen are painted again";
        }
    }
}
