#pragma once
// The row a dataset is editing or inserting: the values as the user has them, which fields the
// user wrote, and the row as it was read with its key. An update names that row and key, so that
// a change another program made meanwhile is found (positions may have moved; the key has not).

#include "data/RecordSource.h"
#include "data/Value.h"

#include <vector>

class TEditBuffer {
public:
    // A stored row, as read, with its key: nothing written yet.
    void Edit(const arsenal::data::Row& row, const arsenal::data::RowKey& key);
    // A new row of `fieldCount` empty values.
    void Insert(size_t fieldCount);
    void Clear();

    // Throws std::out_of_range for an index past the row.
    const arsenal::data::Value& Value(int index) const { return values_.at(static_cast<size_t>(index)); }
    void Set(int index, arsenal::data::Value value);
    bool Modified() const { return modified_; }
    bool AnyWritten() const;

    const arsenal::data::Row& Values() const { return values_; }
    const std::vector<bool>& Written() const { return written_; }
    const arsenal::data::Row& Original() const { return original_; }
    const arsenal::data::RowKey& OriginalKey() const { return originalKey_; }

    // Goes on from the row as stored now (of the same fields): what the user wrote stays, every
    // other field takes the stored value, and the stored row becomes the original. Returns the
    // fields the user wrote whose stored value changed meanwhile: the ones the user decides on.
    std::vector<size_t> GoOnFrom(const arsenal::data::Row& stored);

private:
    arsenal::data::Row values_;
    std::vector<bool> written_;
    arsenal::data::Row original_;
    arsenal::data::RowKey originalKey_;
    bool modified_ = false;
};
