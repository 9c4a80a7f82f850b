#include "ui/db/DBGridModel.h"

#include "data/DataSource.h"
#include "ui/db/DataControlActions.h"

namespace arsenal::ui {

DBGridModel::DBGridModel(TDataLink* link, QObject* parent) : QAbstractTableModel(parent), link_(link) {}

TDataSet* DBGridModel::DataSet() const {
    TDataSet* ds = link_->DataSet();
    return ds && ds->Active() ? ds : nullptr;
}

TField* DBGridModel::Field(int column) const {
    TDataSet* ds = DataSet();
    return ds && column >= 0 && column < ds->FieldCount() ? ds->Fields(column) : nullptr;
}

int DBGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const {
    TDataSet* ds = DataSet();
    if (!ds || !Valid(index)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // While the view is being told of a new row coming or going, it still counts the rows as
        // before, but the dataset has changed already.
        int row = index.row();
        if (pendingInsert_ >= 0 && row >= pendingInsert_) {
            ++row;
        }
        if (pendingRemove_ >= 0) {
            if (row == pendingRemove_) {
                return QString();
            }
            if (row > pendingRemove_) {
                --row;
            }
        }
        return QString::fromStdString(ds->ViewText(row, index.column()));
    }
    case Qt::TextAlignmentRole: {
        const TField* field = Field(index.column());
        const bool numeric = field && (field->DataType() == ftInteger || field->DataType() == ftFloat);
        return QVariant::fromValue(Qt::Alignment((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    const TField* field = section < columns_ ? Field(section) : nullptr;
    return field ? QString::fromStdString(field->FieldName()) : QVariant();
}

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

bool DBGridModel::Reset(bool detached) {
    TDataSet* ds = detached ? nullptr : DataSet();
    const int rows = ds ? ds->ViewRowCount() : 0;
    std::vector<const TField*> fields = detached ? std::vector<const TField*>() : CurrentFields();
    // Opening tells of the new state twice (opened, then fields); a view of a million rows
    // should be rebuilt only once.
    if (rows == rows_ && fields == fields_) {
        return false;
    }
    beginResetModel();
    rows_ = rows;
    fields_ = std::move(fields);
    columns_ = static_cast<int>(fields_.size());
    insertRow_ = ds && ds->State() == dsInsert ? ds->ViewRow() : -1;
    endResetModel();
    return true;
}

void DBGridModel::RowsChanged() {
    TDataSet* ds = DataSet();
    const int rows = ds ? ds->ViewRowCount() : 0;
    const int insertRow = ds && ds->State() == dsInsert ? ds->ViewRow() : -1;
    if (!ds || CurrentFields() != fields_) {
        Reset(false);
    } else if (rows == rows_ + 1 && insertRow >= 0 && insertRow_ < 0) {
        // A new row was started: it appears at its place, the rows below move down.
        pendingInsert_ = insertRow;
        beginInsertRows(QModelIndex(), insertRow, insertRow);
        pendingInsert_ = -1;
        rows_ = rows;
        insertRow_ = insertRow;
        endInsertRows();
    } else if (rows == rows_ - 1 && insertRow < 0 && insertRow_ >= 0) {
        // The new row was abandoned.
        pendingRemove_ = insertRow_;
        beginRemoveRows(QModelIndex(), insertRow_, insertRow_);
        pendingRemove_ = -1;
        rows_ = rows;
        insertRow_ = -1;
        endRemoveRows();
    } else if (rows != rows_) {
        Reset(false);
    } else {
        insertRow_ = insertRow;
        if (rows_ > 0 && columns_ > 0) {
            emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        }
    }
}

void DBGridModel::RecordChanged(const TField* field) {
    TDataSet* ds = DataSet();
    const int row = ds ? ds->ViewRow() : -1;
    if (row < 0 || row >= rows_ || columns_ == 0) {
        return;
    }
    const int first = field ? field->Index() : 0;
    const int last = field ? field->Index() : columns_ - 1;
    if (first < columns_ && last < columns_) {
        emit dataChanged(index(row, first), index(row, last));
    }
}

} // namespace arsenal::ui
