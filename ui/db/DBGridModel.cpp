/*
 * Presents the linked dataset to the view as a table, keeping its own row count and field list so
 * that the view sees changes only when it is told of them. Painting does not fetch rows that are
 * not at hand: data returns a blank, queues the row, and ReadWaitingRows reads it from the event
 * loop and asks for a repaint. Failed reads are remembered and shown as unreadable until
 * RetryUnreadable clears them. RowsChanged and Reset turn the dataset's changes into insert,
 * remove or reset signals, and edits go back through setData and WriteCell.
 */
#include "ui/db/DBGridModel.h"

#include "data/DataSource.h"
#include "data/Waiting.h"
#include "ui/db/DBGridRowMarks.h"
#include "ui/db/DataControlActions.h"
#include "ui/db/LongText.h"

#include <QBrush>

#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include <exception>

namespace arsenal::ui {

namespace {

const char* const kUnreadable = "не прочитано";
// A failed read that took this long was waiting for the file: the next one would wait as long.
constexpr qint64 kWaitedMs = 250;
// Rows remembered as read while reading has stopped; enough for any screen.
constexpr size_t kRememberedRows = 4096;

} // namespace

DBGridModel::DBGridModel(TDataLink* link, QObject* parent) : QAbstractTableModel(parent), link_(link) {}

// A closed dataset counts as none, so callers need only one null check.
TDataSet* DBGridModel::DataSet() const {
    TDataSet* ds = link_->DataSet();
    return ds && ds->Active() ? ds : nullptr;
}

TField* DBGridModel::Field(int column) const {
    TDataSet* ds = DataSet();
    return ds && column >= 0 && column < ds->FieldCount() ? ds->Fields(column) : nullptr;
}

// A database error while getting the lookup is treated as having no reference for the column.
std::shared_ptr<data::ReferenceLookup> DBGridModel::Reference(int column) const {
    TDataSet* ds = DataSet();
    if (!ds || column < 0 || column >= ds->FieldCount()) {
        return nullptr;
    }
    try {
        return ds->Reference(column);
    } catch (const EDatabaseError&) {
        return nullptr;
    }
}

// Gives -1 also for a row at or past rows_, such as one beyond the grid's limit or one the view
// has not been told of yet.
int DBGridModel::CurrentRow() const {
    TDataSet* ds = DataSet();
    const std::int64_t row = ds ? ds->ViewRow() : -1;
    return row >= 0 && row < rows_ ? static_cast<int>(row) : -1;
}

// Clips the dataset's count to kMaxRows, which also makes the cast to int fit. The notice about
// the limit is given once, and again only after a call with no dataset has reset limitTold_.
int DBGridModel::ShownRows(const TDataSet* ds) {
    if (!ds) {
        limitTold_ = false;
        return 0;
    }
    const std::int64_t rows = ds->ViewRowCount();
    if (rows <= kMaxRows) {
        return static_cast<int>(rows);
    }
    if (!limitTold_) {
        limitTold_ = true;
        const QLocale russian(QLocale::Russian);
        ReportLater(QStringLiteral("В наборе данных \"%1\" %2 строк, а сетка показывает не больше %3: строки "
                                   "после этой границы в ней не видны")
                        .arg(QString::fromStdString(ds->Name()), russian.toString(qlonglong(rows)),
                             russian.toString(kMaxRows)));
    }
    return kMaxRows;
}

int DBGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

// Runs during painting, so it shows no error from here and leaves rows not yet held to
// ReadAfterPaint.
QVariant DBGridModel::data(const QModelIndex& index, int role) const {
    TDataSet* ds = DataSet();
    if (!ds || !Valid(index)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const int row = DataSetRow(index.row());
        if (row < 0) {
            return QString();
        }
        // A row known to be unreadable skips the queue: ReadText refuses it at once. Otherwise
        // each repaint would queue it again.
        if (!RowUnreadable(index.row()) && !ds->ViewRowHeld(row)) {
            ReadAfterPaint(row, index.row());
            return QString();
        }
        std::string text;
        if (!ReadText(row, index.row(), index.column(), text)) {
            // The editor gets an empty QVariant, so the words shown in place of the value cannot
            // be written back as data.
            return role == Qt::DisplayRole ? QVariant(QString::fromUtf8(kUnreadable)) : QVariant();
        }
        // The cell has room for a part of a long value only; laying out the rest would cost in
        // proportion to its length at every repaint.
        return role == Qt::DisplayRole ? Utf8Prefix(text, kShownChars) : QString::fromStdString(text);
    }
    case Qt::BackgroundRole:
    case Qt::ToolTipRole: {
        if (role == Qt::ToolTipRole) {
            // Why the cell cannot be changed (a right the user lacks), on the cell.
            const TField* field = Field(index.column());
            // This reason goes before the row mark's tip. A field that is read-only by definition
            // is passed over and may still show the mark's tip.
            if (field && !field->Def().readOnly && !field->WriteRefusal().empty()) {
                return QString::fromStdString(field->WriteRefusal());
            }
        }
        const int row = DataSetRow(index.row());
        // The marker is asked only about rows already held, as marks are wanted at every repaint.
        if (!marker_ || row < 0 || RowUnreadable(index.row()) || !ds->ViewRowHeld(row)) {
            return {};
        }
        std::optional<RowMark> mark;
        try {
            mark = marker_->Mark(*ds, row);
        } catch (const std::exception&) {
            // Painting asks for it: a row that cannot be read now is drawn as it is.
        }
        if (!mark) {
            return {};
        }
        return role == Qt::BackgroundRole ? QVariant(QBrush(mark->background)) : QVariant(mark->tip);
    }
    case Qt::TextAlignmentRole: {
        const TField* field = Field(index.column());
        const bool numeric =
            field && (field->DataType() == ftInteger || field->DataType() == ftFloat || field->DataType() == ftFMTBcd);
        return QVariant::fromValue(Qt::Alignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

// Turns the view's row into the dataset's. While a row is being inserted at 3, view row 2 stays 2
// and view row 3 becomes 4. While row 3 is being removed, view row 3 gives -1, having no
// counterpart any more, and view row 4 becomes 3.
int DBGridModel::DataSetRow(int row) const {
    // While the view is being told of a new row coming or going, it still counts the rows as
    // before, but the dataset has changed already.
    if (pendingInsert_ >= 0 && row >= pendingInsert_) {
        ++row;
    }
    if (pendingRemove_ >= 0) {
        if (row == pendingRemove_) {
            return -1;
        }
        if (row > pendingRemove_) {
            --row;
        }
    }
    return row;
}

// Colours and tips can change in any row, so the whole table is announced as changed; an empty one
// has no corner indexes to name.
void DBGridModel::SetRowMarker(std::shared_ptr<const RowMarker> marker) {
    marker_ = std::move(marker);
    if (rows_ > 0 && columns_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    }
}

// `row` is the dataset's number and `shown` the view's, and the remembered sets go by `shown`. A
// row already known as unreadable returns false without touching the dataset.
bool DBGridModel::ReadText(int row, int shown, int column, std::string& text) const {
    if (unreadable_.count(shown) || (readingStopped_ && !read_.count(shown))) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        text = DataSet()->ViewText(row, column);
    } catch (const std::exception& error) {
        // Painting asks for the cell: nothing may be shown from here.
        unreadable_.insert(shown);
        // A failure after 10 ms condemns just its own row. One after 300 ms, past kWaitedMs, stops
        // reading for every row not in read_, so that a screenful of cells does not wait one by
        // one.
        readingStopped_ = readingStopped_ || clock.elapsed() >= kWaitedMs;
        // Further failures stay silent until RetryUnreadable is called with reportAgain, or one
        // fault would bring a message for each row.
        if (!failureReported_) {
            failureReported_ = true;
            ReportLater(QString::fromUtf8(error.what()));
        }
        return false;
    }
    if (read_.size() < kRememberedRows) {
        read_.insert(shown);
    }
    return true;
}

// The set merges the cells of one row into one request, and readPosted_ keeps it to one timer for
// the lot. The cast is needed because painting calls through const methods; the model as the
// timer's context drops the call if the model is destroyed first.
void DBGridModel::ReadAfterPaint(int row, int shown) const {
    toRead_.emplace(row, shown);
    if (!readPosted_) {
        readPosted_ = true;
        QTimer::singleShot(0, const_cast<DBGridModel*>(this),
                           [model = const_cast<DBGridModel*>(this)] { model->ReadWaitingRows(); });
    }
}

void DBGridModel::ReadWaitingRows() {
    if (arsenal::data::Waiting()) {
        // Another action waits for the server: this read comes after it.
        QTimer::singleShot(20, this, [this] { ReadWaitingRows(); });
        // readPosted_ stays true here, so rows queued meanwhile join this retry and start no
        // second timer.
        return;
    }
    readPosted_ = false;
    std::set<std::pair<int, int>> rows;
    // The queue is emptied before reading starts: a row asked for during the reads goes into a
    // fresh set with a timer of its own.
    rows.swap(toRead_);
    TDataSet* ds = DataSet();
    if (!ds || rows.empty()) {
        return;
    }
    // Starts as an empty range, which the rows below widen; last stays -1 if none qualified.
    int first = rows_;
    int last = -1;
    {
        // One action on the server: its waits share the bounds and show what they wait for.
        arsenal::data::ServerAction action;
        for (const auto& [row, shown] : rows) {
            std::string text;
            // The table may have shrunk since the row was queued, so both numbers are checked
            // again. Reading column 0 stands for the row, and a row that fails is repainted too,
            // to show that it is unreadable.
            if (shown < rows_ && row < ds->ViewRowCount() &&
                (ds->ViewRowHeld(row) || ReadText(row, shown, 0, text) || RowUnreadable(shown))) {
                first = std::min(first, shown);
                last = std::max(last, shown);
            }
        }
    }
    // One signal covers the span: for rows 4 and 9 it names 4 to 9, including those between.
    if (last >= 0 && columns_ > 0) {
        emit dataChanged(index(first, 0), index(last, columns_ - 1));
    }
}

// An empty answer means there is no refusal to show, which is also the case for a cell that cannot
// be read. The lack of a right is told before the length, as it needs no reading of the value.
QString DBGridModel::EditRefusal(const QModelIndex& index) const {
    std::string text;
    const TField* field = Field(index.column());
    if (field && Valid(index) && !field->Def().readOnly && !field->WriteRefusal().empty()) {
        return QString::fromStdString(field->WriteRefusal());
    }
    if (!field || !Valid(index) || !ReadText(index.row(), index.row(), index.column(), text)) {
        return {};
    }
    bool cut = false;
    Utf8Prefix(text, kMaxEditChars, &cut);
    return cut ? TooLongToEditMessage(field->FieldName(), text) : QString();
}

bool DBGridModel::RowUnreadable(int row) const {
    return unreadable_.count(row) || (readingStopped_ && !read_.count(row));
}

// Forgets the failures, the rows read and the queue, so the next paint asks afresh. A timer
// already posted is left alone and serves whatever is queued by then. The result tells whether
// anything had been unreadable.
bool DBGridModel::RetryUnreadable(bool reportAgain) {
    toRead_.clear();
    const bool had = !unreadable_.empty() || readingStopped_;
    unreadable_.clear();
    read_.clear();
    readingStopped_ = false;
    if (reportAgain) {
        failureReported_ = false;
    }
    return had;
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The dataset may already have more fields than the view has been told of, so columns_ is the
    // bound here.
    const TField* field = section < columns_ ? Field(section) : nullptr;
    return field ? QString::fromStdString(field->FieldName()) : QVariant();
}

// Checks against the model's own counts, not the dataset's, since an index belongs to the table as
// last announced.
bool DBGridModel::Valid(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.row() < rows_ && index.column() < columns_;
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const {
    if (!Valid(index)) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TDataSet* ds = DataSet();
    const TField* field = Field(index.column());
    if (ds && field && MayChange(*ds) && !field->Def().readOnly) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

// True says that WriteCell ended without an error, which includes the cases where it had nothing
// to write.
bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !Valid(index)) {
        return false;
    }
    bool written = false;
    RunGuarded([&] {
        WriteCell(index.row(), index.column(), value.toString());
        written = true;
    });
    return written;
}

void DBGridModel::WriteCell(int row, int column, const QString& text) {
    TDataSet* ds = DataSet();
    TField* field = Field(column);
    // Only the current row is ever edited; the view moves the current row before editing.
    if (!ds || !field || row != ds->ViewRow()) {
        return;
    }
    // Leaving an editor without a change must not put the dataset into editing, so equal text
    // stops here, before Edit.
    if (text == QString::fromStdString(ds->ViewText(row, column))) {
        return;
    }
    if (!link_->Edit()) {
        return;
    }
    field->SetAsString(text.toStdString());
}

std::vector<const TField*> DBGridModel::CurrentFields() const {
    std::vector<const TField*> fields;
    if (TDataSet* ds = DataSet()) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            fields.push_back(ds->Fields(i));
        }
    }
    return fields;
}

// With `detached` the link's dataset is disregarded even if still there, and the table becomes
// empty. Returns whether the view was rebuilt.
bool DBGridModel::Reset(bool detached) {
    TDataSet* ds = detached ? nullptr : DataSet();
    const int rows = ShownRows(ds);
    std::vector<const TField*> fields = detached ? std::vector<const TField*>() : CurrentFields();
    // Opening tells of the new state twice (opened, then fields); a view of a million rows
    // should be rebuilt only once.
    RetryUnreadable(true);
    if (rows == rows_ && fields == fields_) {
        return false;
    }
    beginResetModel();
    rows_ = rows;
    fields_ = std::move(fields);
    columns_ = static_cast<int>(fields_.size());
    // CurrentRow compares with rows_, so this has to come after rows_ is set.
    insertRow_ = ds && ds->State() == dsInsert ? CurrentRow() : -1;
    endResetModel();
    return true;
}

// Picks the smallest signal that fits. Going from 10 rows to 11 with a new row begun at 3 is one
// insertion, which spares the view a reset with its loss of selection and position; other changes
// of the count, or of the fields, do reset.
void DBGridModel::RowsChanged() {
    RetryUnreadable(true);
    TDataSet* ds = DataSet();
    const int rows = ShownRows(ds);
    // The new row may lie past the grid's limit, so its place is held to the last shown row.
    const int insertRow =
        ds && ds->State() == dsInsert ? static_cast<int>(std::min<std::int64_t>(ds->ViewRow(), rows - 1)) : -1;
    if (!ds || CurrentFields() != fields_) {
        Reset(false);
    } else if (rows == rows_ + 1 && insertRow >= 0 && insertRow_ < 0) {
        // A new row was started: it appears at its place, the rows below move down.
        pendingInsert_ = insertRow;
        // Listeners called from here still count the old rows, and pendingInsert_ shifts their
        // reads. It is cleared before rows_ grows, as from then on both sides number the rows
        // alike.
        beginInsertRows(QModelIndex(), insertRow, insertRow);
        pendingInsert_ = -1;
        rows_ = rows;
        insertRow_ = insertRow;
        endInsertRows();
    } else if (rows == rows_ - 1 && insertRow < 0 && insertRow_ >= 0) {
        // The new row was abandoned.
        pendingRemove_ = insertRow_;
        // The mirror of the insertion: the view still has the row that the dataset has dropped,
        // and DataSetRow answers -1 for it.
        beginRemoveRows(QModelIndex(), insertRow_, insertRow_);
        pendingRemove_ = -1;
        rows_ = rows;
        insertRow_ = -1;
        endRemoveRows();
    } else if (rows != rows_) {
        Reset(false);
    } else {
        // Same count, for instance when the new row was posted and stays in its place: insertRow_
        // becomes -1 and the contents are repainted.
        insertRow_ = insertRow;
        if (rows_ > 0 && columns_ > 0) {
            emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        }
    }
}

// Without a field the whole current row is repainted, with one just its cell. A field outside the
// announced columns is passed over until the table is reset.
void DBGridModel::RecordChanged(const TField* field) {
    const int row = CurrentRow();
    if (row < 0 || columns_ == 0) {
        return;
    }
    const int first = field ? field->Index() : 0;
    const int last = field ? field->Index() : columns_ - 1;
    if (first < columns_ && last < columns_) {
        emit dataChanged(index(row, first), index(row, last));
    }
}

} // namespace arsenal::ui
