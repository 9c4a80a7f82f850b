/*
 * Holds one row under edit as parallel vectors indexed by field: the current values, the written
 * flags and, for a stored row, the row as read. Edit or Insert starts afresh, Set records a
 * change, and GoOnFrom moves the edit onto a newer stored row.
 */
#include "data/EditBuffer.h"

#include <algorithm>
#include <utility>

using arsenal::data::Row;
using arsenal::data::RowKey;

void TEditBuffer::Edit(const Row& row, const RowKey& key) {
    values_ = row;
    original_ = row;
    originalKey_ = key;
    written_.assign(values_.size(), false);
    modified_ = false;
}

void TEditBuffer::Insert(size_t fieldCount) {
    values_.assign(fieldCount, arsenal::data::Value());
    written_.assign(fieldCount, false);
    original_.clear();
    originalKey_ = {};
    modified_ = false;
}

void TEditBuffer::Clear() {
    values_.clear();
    written_.clear();
    original_.clear();
    originalKey_ = {};
    modified_ = false;
}

void TEditBuffer::Set(int index, arsenal::data::Value value) {
    values_.at(static_cast<size_t>(index)) = std::move(value);
    written_.at(static_cast<size_t>(index)) = true;
    modified_ = true;
}

bool TEditBuffer::AnyWritten() const {
    return std::find(written_.begin(), written_.end(), true) != written_.end();
}

// Needs a row begun with Edit, since after Insert original_ is empty. Read 5, user wrote 7, stored
// now 6: 7 stays and the index is returned.
std::vector<size_t> TEditBuffer::GoOnFrom(const Row& stored) {
    std::vector<size_t> theirs;
    for (size_t i = 0; i < values_.size(); ++i) {
        if (!written_[i]) {
            values_[i] = stored[i];
        } else if (!(stored[i] == original_[i])) {
            theirs.push_back(i);
        }
    }
    // Replaced only after the loop, which still compares with the row as first read.
    original_ = stored;
    return theirs;
}
