#pragma once
// What a dataset reads its rows from and writes them to: a table through a keyset cursor, or the
// result of a query. Positions count from 0 in the order the dataset shows.

#include "data/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data {

struct RowFilter {
    int field = -1; // index into Fields()
    std::string contains;
};

class RecordSource {
public:
    virtual ~RecordSource() = default;

    virtual const std::vector<FieldDef>& Fields() const = 0;
    virtual int RowCount() = 0;
    // The row at a position (0 <= pos < RowCount()).
    virtual Row RowAt(int pos) = 0;
    // A key that identifies the row at a position across changes of the row set.
    virtual std::int64_t KeyAt(int pos) = 0;
    // The position of the row with that key, or -1 when it is no longer there.
    virtual int PositionOf(std::int64_t key) = 0;

    // Why the rows cannot be changed (a sentence for the user); empty when they can.
    virtual std::string ReadOnlyReason() const = 0;

    // Each returns the position of the stored row afterwards (-1 if it is no longer shown).
    // `assigned` marks the fields written since editing began.
    virtual int Insert(const Row& values, const std::vector<bool>& assigned) = 0;
    virtual int Update(int pos, const Row& values, const std::vector<bool>& assigned) = 0;
    virtual void Delete(int pos) = 0;
    // Drops every cached row and key and counts the rows again.
    virtual void Reload() = 0;
    // Only rows passing the filter; an order of field indexes (empty: the table's own order).
    virtual void Configure(const std::optional<RowFilter>& filter, const std::vector<int>& order) = 0;
};

} // namespace arsenal::data
