/*
 * Ties a grid to the commands that sort, search, filter and copy its dataset. The constructor
 * makes one QAction per command, and the keys and the context menu share these same actions, while
 * header clicks and the status line call the methods directly. Commands that change the order or
 * the filter first have the view commit its open editor, then run inside RunGuarded. Follow brings
 * the status line, the sort mark and the enabled actions back in step with the dataset. A list
 * shared by the grids' finding objects lets FitKeysToWindow decide how far the keys of each reach.
 */
#include "ui/db/DBGridFinding.h"

#include "ui/Application.h"
#include "ui/db/DBGridCommands.h"
#include "ui/db/DBGridFind.h"
#include "ui/db/DBGridMenu.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridStatus.h"
#include "ui/db/DBGridView.h"

#include "data/DataSet.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace arsenal::ui {

namespace {

// Every grid's finding there is, to tell how many grids a window holds.
std::vector<DBGridFinding*>& Findings() {
    // Made at the first call, so it exists before the first constructor adds to it. It holds plain
    // pointers and owns nothing: the constructor adds an entry and the destructor must take it
    // out.
    static std::vector<DBGridFinding*> findings;
    return findings;
}

} // namespace

// The finder is given status_, so the status line has to be initialised before it, as the order of
// the members ensures. The view needs its model by now, because the selection model used below
// comes with it.
DBGridFinding::DBGridFinding(DBGridView* view)
    : QObject(view), view_(view), status_(new DBGridStatus(view)),
      finder_(std::make_unique<DBGridFinder>(view, status_)) {
    // The status line sits left of the horizontal scroll bar, which is always there to hold it.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->addScrollBarWidget(status_, Qt::AlignLeft);
    status_->SetOnLift([this] { Lift(); });

    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 means no column carries the mark, which holds until ShowSortMark finds a sorted
    // one.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) { HeaderClicked(column); });

    // AddAction can bind only a method without arguments, so the actions that need a column, a
    // direction or the finder pass nullptr and are connected by hand.
    sortUp_ = AddAction(QStringLiteral("Сортировать по возрастанию"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up),
                        nullptr);
    connect(sortUp_, &QAction::triggered, this, [this] { Sort(CurrentColumn(), false); });
    sortDown_ = AddAction(QStringLiteral("Сортировать по убыванию"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down),
                          nullptr);
    connect(sortDown_, &QAction::triggered, this, [this] { Sort(CurrentColumn(), true); });
    find_ = AddAction(QStringLiteral("Найти…"), QKeySequence(Qt::CTRL | Qt::Key_F), nullptr);
    connect(find_, &QAction::triggered, this, [this] { finder_->OpenBox(); });
    findNext_ = AddAction(QStringLiteral("Найти далее"), QKeySequence(Qt::Key_F3), nullptr);
    connect(findNext_, &QAction::triggered, this, [this] { finder_->FindAgain(false); });
    findPrevious_ = AddAction(QStringLiteral("Найти ранее"), QKeySequence(Qt::SHIFT | Qt::Key_F3), nullptr);
    connect(findPrevious_, &QAction::triggered, this, [this] { finder_->FindAgain(true); });
    filter_ = AddAction(QStringLiteral("Фильтр по значению"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                        &DBGridFinding::FilterByCell);
    lift_ =
        AddAction(QStringLiteral("Снять фильтр"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), &DBGridFinding::Lift);
    copy_ = AddAction(QStringLiteral("Копировать ячейку"), QKeySequence::Copy, &DBGridFinding::CopyCell);
    // Registered before the view can send its next Show event, so that FitKeysToWindow already
    // counts this grid then.
    Findings().push_back(this);
    // The view's own events bring showing, hiding and Shift+F10; the viewport's bring the resizes
    // that set the status line's width.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { finder_->FollowColumn(); });

    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowMenuAt(at); });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& at) {
        const int column = header->logicalIndexAt(at);
        const QModelIndex current = view_->currentIndex();
        if (column >= 0 && current.isValid() && current.column() != column) {
            // The menu is about the column clicked, in the current row.
            view_->setCurrentIndex(current.siblingAtColumn(column));
        }
        // exec returns when the menu closes, and the menu is then deleted. The shared actions
        // outlive it, since their parent is the view.
        const std::unique_ptr<QMenu> menu = MakeMenu();
        menu->exec(header->mapToGlobal(at));
    });
    // Comes last because it enables and disables the actions, which must all exist.
    Follow();
}

// Without this FitKeysToWindow would later follow a pointer to a destroyed object.
DBGridFinding::~DBGridFinding() {
    Findings().erase(std::remove(Findings().begin(), Findings().end(), this), Findings().end());
}

// Watches without taking: only Shift+F10 is consumed, and the other events go on to their widget.
bool DBGridFinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // Showing or hiding one grid can change the reach of its neighbours' keys too, so the
        // whole window is gone through again.
        FitKeysToWindow(view_->window());
    }
    // The view is asked for its viewport only on a resize: while the view is being destroyed it is
    // no longer a scroll area, and the events of its end still come here.
    if (event->type() == QEvent::Resize && watched != view_ && watched == view_->viewport()) {
        // The line shares the width under the rows with the scroll bar, which keeps room for its
        // arrows and a handle.
        const int bar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
        // With a viewport 400 pixels wide and a bar extent of 17, the line gets 400 - 51 = 349
        // pixels.
        status_->SetRoom(static_cast<QWidget*>(watched)->width() - 3 * bar);
    }
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            // The menu key's other key, on keyboards without one: the menu of the current cell.
            const QRect cell = view_->visualRect(view_->currentIndex());
            // With no current cell the rectangle is not valid, and the menu opens at the
            // viewport's top left corner.
            ShowMenuAt(cell.isValid() ? cell.center() : QPoint(0, 0));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// A click outside the cells gives no valid index: the current cell stays as it was and the menu is
// about that one.
void DBGridFinding::ShowMenuAt(const QPoint& at) {
    const QModelIndex index = view_->indexAt(at);
    if (index.isValid() && index != view_->currentIndex()) {
        // The menu is about the cell clicked: it becomes the current one, as a left click makes it.
        view_->setCurrentIndex(index);
    }
    const std::unique_ptr<QMenu> menu = MakeMenu();
    menu->exec(view_->viewport()->mapToGlobal(at));
}

// With two visible grids both get the narrow context, as Qt runs neither action when two claim one
// key. When one of them is hidden, the other is alone in the list and gets the whole window.
void DBGridFinding::FitKeysToWindow(const QWidget* window) {
    std::vector<DBGridFinding*> here;
    for (DBGridFinding* f : Findings()) {
        // isVisibleTo disregards whether the window itself is on screen yet, but leaves out a grid
        // inside a hidden page.
        if (f->view_->window() == window && f->view_->isVisibleTo(window)) {
            here.push_back(f);
        }
    }
    const Qt::ShortcutContext context = here.size() == 1 ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut;
    for (DBGridFinding* f : here) {
        for (QAction* a : {f->sortUp_, f->sortDown_, f->find_, f->filter_, f->lift_}) {
            a->setShortcutContext(context);
        }
    }
}

// The view is the action's parent and also has it in its action list; without the latter the
// shortcut would not work. A null `run` leaves the connecting to the caller.
QAction* DBGridFinding::AddAction(const QString& text, const QKeySequence& key, void (DBGridFinding::*run)()) {
    auto* action = new QAction(text, view_);
    action->setShortcut(key);
    // Also while the cell's editor has the keys; an editor keeps the keys it uses (Ctrl+C).
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (run) {
        connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    }
    view_->addAction(action);
    return action;
}

// Null also while the dataset is closed, as the model hands out only an active one. The commands
// test this before they act.
TDataSet* DBGridFinding::DataSet() const {
    return view_->Model() ? view_->Model()->DataSet() : nullptr;
}

// With no current cell this is -1, for which FieldOf finds no field: filtering and copying then do
// nothing, while Sort falls back to the first column.
int DBGridFinding::CurrentColumn() const {
    return view_->currentIndex().isValid() ? view_->currentIndex().column() : -1;
}

const TField* DBGridFinding::FieldOf(int column) const {
    return view_->Model() ? view_->Model()->Field(column) : nullptr;
}

// Starts from the view's font each time, so a line once made smaller can grow again. With a bar of
// 17 pixels the limit is 16 * 5 / 6 = 13, and text of that size is about 15.6 high, within the 16
// allowed.
void DBGridFinding::FitStatusFont() {
    QFont font = view_->font();
    font.setBold(false);
    const int room = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
    // A line of text is about a fifth higher than the font's pixel size.
    const int most = std::max(6, (room - 1) * 5 / 6);
    if (QFontMetrics(font).height() > room - 1) {
        font.setPixelSize(most);
    }
    status_->setFont(font);
}

// Must run after any change of the dataset's state, since the actions keep their enabled state
// until the next call.
void DBGridFinding::Follow() {
    TDataSet* ds = DataSet();
    status_->Show(ds);
    ShowSortMark();
    finder_->FollowColumn();
    // An open dataset with no current row can still be sorted and searched, but has no cell to
    // filter by or to copy.
    const bool rows = ds && ds->ViewRow() >= 0;
    for (QAction* a : {sortUp_, sortDown_, find_, findNext_, findPrevious_}) {
        a->setEnabled(ds != nullptr);
    }
    filter_->setEnabled(rows);
    copy_->setEnabled(rows);
    lift_->setEnabled(ds && FilterOn(*ds));
}

// Marks the first column that SortedBy accepts, going from the left. If there is none, or no
// dataset, section stays -1 and the mark is cleared.
void DBGridFinding::ShowSortMark() {
    QHeaderView* header = view_->horizontalHeader();
    TDataSet* ds = DataSet();
    int section = -1;
    bool descending = false;
    for (int column = 0; ds && column < view_->Model()->columnCount(); ++column) {
        const TField* field = FieldOf(column);
        if (field && SortedBy(*ds, *field, &descending)) {
            section = column;
            break;
        }
    }
    header->setSortIndicator(section, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DBGridFinding::HeaderClicked(int column) {
    TDataSet* ds = DataSet();
    const TField* field = FieldOf(column);
    if (ds && field) {
        Sort(column, ClickSortsDescending(*ds, *field));
    }
    // The header turned its mark by itself; it shows the dataset's order, whatever came of it.
    ShowSortMark();
}

// The editor is committed first; if that fails the order stays as it is. The mark is set again in
// either case.
void DBGridFinding::Sort(int column, bool descending) {
    TDataSet* ds = DataSet();
    const TField* field = FieldOf(column < 0 ? 0 : column);
    if (!ds || !field) {
        return;
    }
    if (view_->CommitEditor()) {
        RunGuarded([&] { SortBy(*ds, *field, descending); });
    }
    ShowSortMark();
}

void DBGridFinding::SortTheTablesWay() {
    TDataSet* ds = DataSet();
    if (ds && view_->CommitEditor()) {
        RunGuarded([&] { Unsort(*ds); });
    }
    ShowSortMark();
}

void DBGridFinding::FilterByCell() {
    TDataSet* ds = DataSet();
    const TField* field = FieldOf(CurrentColumn());
    if (ds && field && view_->CommitEditor()) {
        RunGuarded([&] { FilterByCurrentValue(*ds, *field); });
    }
}

// Also called from the status line, where no disabled action stands in the way, so it checks for
// itself that a filter is on.
void DBGridFinding::Lift() {
    TDataSet* ds = DataSet();
    if (ds && FilterOn(*ds) && view_->CommitEditor()) {
        RunGuarded([&] { LiftFilter(*ds); });
    }
}

// Takes the text from the dataset and changes nothing there, so the editor need not be committed.
void DBGridFinding::CopyCell() {
    TDataSet* ds = DataSet();
    const TField* field = FieldOf(CurrentColumn());
    if (ds && field && ds->ViewRow() >= 0) {
        QGuiApplication::clipboard()->setText(CurrentText(*ds, *field));
    }
}

// The menu shows the shared actions, so their enabled state is refreshed first. Callers that move
// the current cell must do so before this, as the column is read here.
std::unique_ptr<QMenu> DBGridFinding::MakeMenu() {
    Follow();
    return BuildGridMenu(*this, DataSet(), FieldOf(CurrentColumn()));
}

} // namespace arsenal::ui
