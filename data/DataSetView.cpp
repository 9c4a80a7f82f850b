// The rows as a viewer (the grid) sees them: the stored rows plus, while inserting, the new row at
// its place; the edited row as typed. Nothing here moves the current row except GoToViewRow.

#include "data/DataSet.h"

#include "data/ValueFormat.h"

#include <algorithm>

using arsenal::data::RowKey;

std::int64_t TDataSet::ViewRowCount() const {
    if (!Active()) {
        return 0;
    }
    return source_->RowCount() + (state_ == dsInsert ? 1 : 0);
}

// The row in view numbering: while inserting it is the new row's own place, otherwise view and
// stored positions agree.
std::int64_t TDataSet::ViewRow() const {
    if (!Active()) {
        return -1;
    }
    return state_ == dsInsert ? insertRow_ : pos_;
}

// Picks where the text comes from: the edit buffer for a row being inserted or edited, current_
// for the current row, the source for the rest. A row or field out of range gives empty text.
std::string TDataSet::ViewText(std::int64_t row, int field) const {
    if (!Active() || field < 0 || field >= fields_.Count() || row < 0 || row >= ViewRowCount()) {
        return "";
    }
    TFieldType type = fields_.Fields(field)->DataType();
    size_t f = static_cast<size_t>(field);
    if (state_ == dsInsert) {
        if (row == insertRow_) {
            return arsenal::data::DisplayText(type, edit_.Values()[f]);
        }
        // Below the new row the view runs one ahead of the source: with insertRow_ 2, view row 3
        // is stored row 2.
        if (row > insertRow_) {
            --row;
        }
    } else if (state_ == dsEdit && row == pos_) {
        return arsenal::data::DisplayText(type, edit_.Values()[f]);
    }
    if (row == pos_) {
        LoadCurrent();
        return arsenal::data::DisplayText(type, current_[f]);
    }
    return arsenal::data::DisplayText(type, source_->RowAt(row)[f]);
}

// Whether ViewText can answer without asking the source for a row it does not hold. Rows out of
// range count as held, since their text is empty anyway.
bool TDataSet::ViewRowHeld(std::int64_t row) const {
    if (!Active() || row < 0 || row >= ViewRowCount()) {
        return true;
    }
    if (state_ == dsInsert) {
        if (row == insertRow_) {
            return true;
        }
        if (row > insertRow_) {
            --row;
        }
    } else if (state_ == dsEdit && row == pos_) {
        return true;
    }
    // current_ holds the current row only while currentPos_ equals pos_.
    return (row == pos_ && currentPos_ == pos_) || source_->RowHeld(row);
}

void TDataSet::GoToViewRow(std::int64_t row) {
    CheckActive();
    std::int64_t target = row;
    if (state_ == dsInsert) {
        if (row == insertRow_) {
            return;
        }
        target = row > insertRow_ ? row - 1 : row;
    } else if (row == pos_) {
        return;
    }
    std::int64_t count = source_->RowCount();
    if (count == 0) {
        CheckBrowseMode();
        return;
    }
    target = std::clamp<std::int64_t>(target, 0, count - 1);
    bool editing = state_ == dsEdit || state_ == dsInsert;
    // The key is taken before editing ends, because storing or dropping the edited row can shift
    // positions; PositionOf then finds the same row again.
    RowKey key = source_->KeyAt(target);
    CheckBrowseMode();
    if (editing) {
        count = source_->RowCount();
        std::int64_t moved = source_->PositionOf(key);
        // When the key is no longer found, the old position is used, cut to the rows that are
        // left.
        target = moved >= 0 ? moved : std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(count - 1, 0));
        if (count == 0) {
            target = -1;
        }
    }
    MoveTo(target, false, false);
}
