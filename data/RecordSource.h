#pragma once
// What a dataset reads its rows from and writes them to: a table through a keyset cursor, or the
// result of a query. Positions count from 0 in the order the dataset shows; they are 64-bit, so a
// table past 2^31 rows has every position.

#include "data/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arsenal::data {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

// One test a row's value in a field must pass. Contains: the value's text holds the text, ignoring
// case (Latin and Cyrillic, ё as е; SearchFold), every character of the text (%, _, quotes)
// standing for itself; an empty text holds in every row. Equals: the value is the one given, as
// stored. IsEmpty: the value is NULL or the empty text.
struct FieldCondition {
    enum Test { Contains, Equals, IsEmpty };
    int field = -1; // index into Fields()
    Test test = Contains;
    Value value; // Contains: the text; Equals: the value; IsEmpty: unused

    static FieldCondition Containing(int field, std::string text) {
        return {field, Contains, Value::FromText(std::move(text))};
    }
    bool operator==(const FieldCondition& o) const { return field == o.field && test == o.test && value == o.value; }
};

// The rows passing every condition; without conditions, every row.
struct RowFilter {
    std::vector<FieldCondition> conditions;

    bool Empty() const { return conditions.empty(); }
    bool operator==(const RowFilter& o) const { return conditions == o.conditions; }
    bool operator!=(const RowFilter& o) const { return !(*this == o); }
};

// One field of an order. NULL sorts before every value, so first ascending and last descending.
struct OrderField {
    int field = -1; // index into Fields()
    bool descending = false;

    bool operator==(const OrderField& o) const { return field == o.field && descending == o.descending; }
};

// The fields rows are ordered by, the first deciding first. A table's store always completes it
// with the key, ascending, so that the order is total: rows with equal values keep the key's order.
// Empty: the table's own order (the key's).
using RowOrder = std::vector<OrderField>;

// Identifies one stored row across changes of the row set: the values of the table's key columns
// (SQLite: the rowid, or the primary key of a table without one; a server: the primary key or
// the hidden identity column of the schema Arsenal creates). For a query result: the position.
struct RowKey {
    std::vector<Value> parts;

    bool operator==(const RowKey& other) const { return parts == other.parts; }
    bool operator!=(const RowKey& other) const { return !(*this == other); }
    bool Empty() const { return parts.empty(); }
};

class RecordSource {
public:
    virtual ~RecordSource() = default;

    virtual const std::vector<FieldDef>& Fields() const = 0;
    virtual std::int64_t RowCount() = 0;
    // The row at a position (0 <= pos < RowCount()); the reference stays valid until the next
    // call on this source. Throws EDatabaseError when the row cannot be read.
    virtual const Row& RowAt(std::int64_t pos) = 0;
    // Whether RowAt(pos) answers without waiting for a server: a file's rows are read in place, a
    // server's only when they were read already. What paints asks this first.
    virtual bool RowHeld(std::int64_t) { return true; }
    // The key of the row at a position; an empty key when the row is no longer there.
    virtual RowKey KeyAt(std::int64_t pos) = 0;
    // The position of the row with that key, or -1 when it is no longer shown.
    virtual std::int64_t PositionOf(const RowKey& key) = 0;

    // Why the rows cannot be changed (a sentence for the user); empty when they can.
    virtual std::string ReadOnlyReason() const = 0;

    // Each stores one row in one transaction and returns the position of the stored row
    // afterwards (-1 if it is no longer shown). `assigned` marks the fields written since editing
    // began; `original` is the row as it was read when editing began, with `key` read with it.
    // An update or delete finding no stored row with that key and those values is refused
    // (EDatabaseError::Kind::RowChanged) and stores nothing.
    virtual std::int64_t Insert(const Row& values, const std::vector<bool>& assigned) = 0;
    virtual std::int64_t Update(const RowKey& key, const Row& original, const Row& values,
                                const std::vector<bool>& assigned) = 0;
    virtual void Delete(const RowKey& key, const Row& original) = 0;
    // A write is done once the engine has committed it: what fails after that (learning the new
    // count or the row's position) never fails the write; the source learns it at its next read.
    // The new row being inserted was given up (the dataset cancelled it): an insert of it whose
    // answer was lost is never taken for the next row's.
    virtual void NewRowAbandoned() {}
    // The row with that key as it is stored now, read again and shown so from now on; nullopt
    // when it is gone or the source cannot tell (a query's result).
    virtual std::optional<Row> RereadRow(const RowKey&) { return std::nullopt; }
    // Reads the shape of the rows again (a table whose columns another user changed); true when
    // it changed: Fields() are new and the source is to be configured again.
    virtual bool Reshape() { return false; }
    // Drops every cached row and key and counts the rows again.
    virtual void Reload() = 0;
    // Only rows passing the filter, in that order.
    virtual void Configure(const RowFilter& filter, const RowOrder& order) = 0;
    // The position of the nearest row after `from` (with `backward`, before it) whose value in
    // `field` contains `text` as a Contains condition has it, or is one of `orValues`, or -1 when
    // there is none. From -1 forward and from RowCount() backward search every row. The engine
    // searches; the rows are not read into the program to find one.
    virtual std::int64_t Find(int field, const std::string& text, const std::vector<Value>& orValues, std::int64_t from,
                              bool backward) = 0;
};

} // namespace arsenal::data
