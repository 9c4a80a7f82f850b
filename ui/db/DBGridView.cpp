#include "ui/db/DBGridView.h"

#include "data/DataSet.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridDelegate.h"
#include "ui/db/DBGridIndicator.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DataControlActions.h"

#include <QKeyEvent>

namespace arsenal::ui {

DBGridView::DBGridView(TDBGrid* grid) : grid_(grid), screenRows_(new DBGridScreenRows(this)) {
    auto* indicator = new DBGridIndicator(this);
    setVerticalHeader(indicator);
    indicator->setModel(screenRows_);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setSectionsClickable(false);
    indicator->setFixedWidth(DBGridIndicator::kWidth);
    setItemDelegate(new DBGridDelegate(this));
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setEditTriggers(AnyKeyPressed | EditKeyPressed | DoubleClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
}

void DBGridView::SetGridModel(DBGridModel* model) {
    model_ = model;
    QTableView::setModel(model);
    // The table view gives its model to the row header too; the header counts the rows on screen.
    verticalHeader()->setModel(screenRows_);
    // The table view repaints the rows when its row header changes; that one may count the same
    // rows on screen after a row came or went, so the rows are painted here.
    const auto settle = [this] {
        Settle();
        viewport()->update();
        verticalHeader()->viewport()->update();
    };
    connect(model, &QAbstractItemModel::modelReset, this, settle);
    connect(model, &QAbstractItemModel::rowsInserted, this, settle);
    connect(model, &QAbstractItemModel::rowsRemoved, this, settle);
    Settle();
}

void DBGridView::SetCurrentQuietly(const QModelIndex& index) {
    const bool was = syncing_;
    syncing_ = true;
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clear();
    }
    syncing_ = was;
}

void DBGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base class writes and closes an open editor of the previous cell first.
    QTableView::currentChanged(current, previous);
    // A new row given up takes the view's current cell with it, and the view moves it to a
    // neighbour; the grid puts it back on the dataset's row once the row is gone.
    if (syncing_ || (model_ && model_->RowComingOrGoing())) {
        return;
    }
    if (commitFailed_) {
        // The cell kept its editor; so does the row.
        commitFailed_ = false;
        grid_->SyncCurrent();
        return;
    }
    if (current.isValid() && (!previous.isValid() || current.row() != previous.row())) {
        MoveCurrentRow(current);
    }
}

void DBGridView::MoveCurrentRow(const QModelIndex& current) {
    TDataSet* ds = Model()->DataSet();
    if (ds && current.row() != ds->ViewRow()) {
        RunGuarded([&] { ds->GoToViewRow(current.row()); });
    }
    // Where the dataset ended up: the row it refused to leave, or the same row shifted by an
    // abandoned new row.
    grid_->SyncCurrent();
}

bool DBGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opens =
        index.isValid() && state() != EditingState && (trigger == AllEditTriggers || (editTriggers() & trigger));
    if (!opens) {
        return QTableView::edit(index, trigger, event);
    }
    TDataSet* ds = Model()->DataSet();
    if (!ds || !(Model()->flags(index) & Qt::ItemIsEditable) || index.row() != ds->ViewRow()) {
        return false;
    }
    const QString refusal = Model()->EditRefusal(index);
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return false;
    }
    bool editing = false;
    RunGuarded([&] { editing = ReadyToChange(*ds) && grid_->StartEdit(); });
    if (!editing || Model()->CurrentRow() < 0) {
        return false;
    }
    commitFailed_ = false;
    const QModelIndex at = Model()->index(Model()->CurrentRow(), index.column());
    editIndex_ = at;
    return QTableView::edit(at, trigger, event);
}

bool DBGridView::CommitEditor() {
    QLineEdit* editor = Editor();
    if (!editor) {
        return true;
    }
    commitData(editor);
    return !commitFailed_;
}

void DBGridView::CommitAndMoveOn() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QLineEdit* editor = Editor(); editor && CommitEditor()) {
                closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            }
        },
        Qt::QueuedConnection);
}

void DBGridView::commitData(QWidget* editor) {
    // A write or close asked for later may name an editor that is gone; only its address is compared.
    if (committing_ || editor != editor_.data() || !editIndex_.isValid()) {
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) {
        return;
    }
    // What the user did not change is not written: the field keeps its stored value exactly.
    if (!line->isModified()) {
        commitFailed_ = false;
        return;
    }
    committing_ = true;
    bool written = false;
    const int row = editIndex_.row();
    const int column = editIndex_.column();
    const QString text = line->text();
    RunGuarded([&] {
        Model()->WriteCell(row, column, text);
        written = true;
    });
    committing_ = false;
    commitFailed_ = !written;
    if (written && line) {
        line->setModified(false);
    }
}

void DBGridView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags command) {
    if (currentIndex().isValid()) {
        selectionModel()->select(currentIndex(), command);
    }
}

void DBGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor != editor_.data()) {
        return;
    }
    // The error box of a refused text takes the focus from the editor, which would close it; the
    // editor stays for the text to be corrected.
    if (committing_) {
        return;
    }
    if (commitFailed_ && hint != QAbstractItemDelegate::RevertModelCache) {
        // The field refused the text: the editor stays open for it to be corrected.
        editor->setFocus();
        return;
    }
    commitFailed_ = false;
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
    editor_ = nullptr;
    editIndex_ = QPersistentModelIndex();
    // Tab moves to the next cell without opening its editor.
    if (next || previous) {
        const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
        if (to.isValid()) {
            setCurrentIndex(to);
        }
    }
}

void DBGridView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    grid_->Shown();
    // The scroll bars of a newly shown view are settled only once its layout has run: bring the
    // current row wholly into view then, not under a horizontal scroll bar that appears later.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (currentIndex().isValid()) {
                scrollTo(currentIndex());
            }
        },
        Qt::QueuedConnection);
}

void DBGridView::DiscardEditor() {
    if (QLineEdit* editor = Editor()) {
        commitFailed_ = false;
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    editor_ = nullptr;
    editIndex_ = QPersistentModelIndex();
}

void DBGridView::keyPressEvent(QKeyEvent* event) {
    TDataSet* ds = Model()->DataSet();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The grid keeps Enter: an open editor writes its cell; with none open, a row being
        // edited or inserted is posted, so that Enter never reaches a button that closes the table.
        if (!Editor() && ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
            RunGuarded([&] { ds->Post(); });
        }
        event->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab goes from cell to cell; Ctrl+Tab leaves the grid for the window's next control.
        if (mods & Qt::ControlModifier) {
            if (CommitEditor()) {
                QAbstractScrollArea::focusNextPrevChild(event->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            }
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
            RunGuarded([&] { ds->Cancel(); });
        }
        event->accept();
        return;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            if (ds && MayChange(*ds) && CommitEditor()) {
                RunGuarded([&] {
                    if (ReadyToChange(*ds)) {
                        ds->Insert();
                    }
                });
            }
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier) {
            if (ds && MayChange(*ds) && ds->ViewRowCount() > 0) {
                DiscardEditor();
                RunGuarded([&] {
                    if (ReadyToChange(*ds) && ConfirmDeleteRecord()) {
                        ds->Delete();
                    }
                });
            }
            event->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        if (mods == Qt::NoModifier && ds && ds->ViewRow() >= 0 && ds->ViewRow() == ds->ViewRowCount() - 1) {
            // Down from the last row adds a row, unless that row is a new one left untouched.
            if (CommitEditor() && !(ds->State() == dsInsert && !ds->Modified()) && ds->CanModify()) {
                RunGuarded([&] { ds->Append(); });
            }
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

} // namespace arsenal::ui
