#pragma once
// What the two cursors need of an engine, so that the caching and positioning are written once
// (data/KeysetCursor, data/QueryCursor) and an engine only says how to ask its database.
//
// A TableStore serves one table to a keyset cursor: counts, keys by position, rows by key, the
// position of a key, and the three writes. A QueryStore serves one query to a streaming cursor:
// the count and the rows in order, from the start again when asked.

#include "data/RecordSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arsenal::data {

// A count of the selected rows and, for a table with a lone integer key counted with no filter and
// no order of fields, its smallest and largest key: whether the keys run without a gap
// (data/DenseKeys.h).
struct CountedRows {
    std::int64_t rows = 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> keyRange;
};

class TableStore {
public:
    virtual ~TableStore() = default;

    virtual const std::vector<FieldDef>& Fields() const = 0;
    virtual std::string ReadOnlyReason() const = 0;
    // Whether reading rows waits for a server: the grid then paints only rows read already and
    // reads the others once it has painted.
    virtual bool Remote() const { return false; }

    // The rows the following calls see: those passing the filter, in the order given completed
    // with the key (RowOrder), so that every position holds one row whatever the values.
    virtual void Select(const RowFilter& filter, const RowOrder& order) = 0;
    virtual CountedRows Count() = 0;
    // Up to `limit` keys from position `offset` on; `fromEnd` counts `offset` from the last row
    // backwards and gives the keys in reverse order.
    virtual std::vector<RowKey> Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) = 0;
    // Up to `limit` keys following (or, with `before`, preceding, nearest first) the row with that
    // key in the selection's order; a seek, for stepping on from a chunk already read. Under an
    // order of fields the seek starts from the row's values, so a row that is gone gives fewer
    // keys (none), and the cursor asks by position instead.
    virtual std::vector<RowKey> KeysNear(const RowKey& key, std::int64_t limit, bool before) = 0;
    // The rows of those keys, in the same order; a key whose row is gone gives nullopt.
    virtual std::vector<std::optional<Row>> Rows(const std::vector<RowKey>& keys) = 0;
    // Up to `limit` selected rows following the row with that key in the selection's order, each
    // with its key, in one statement: the next page of a read going on through the table. Asked
    // only where the seek that way is a range an index serves (the key's order, or a first field
    // ascending). Empty when the row is gone.
    struct KeyedRow {
        RowKey key;
        Row row;
    };
    virtual std::vector<KeyedRow> RowsAfter(const RowKey& key, std::int64_t limit) = 0;
    // Whether the row with that key is among the selected rows: it is there and passes the filter.
    // One look-up by the key, whatever the table's size.
    virtual bool Selected(const RowKey& key) = 0;
    // The position of the row with that key among the selected rows, or -1. Counts the rows before
    // it: what a refresh does, not a post (the cursor places a posted row by its neighbours).
    virtual std::int64_t PositionOf(const RowKey& key) = 0;
    // Called when fewer rows were read than were counted (keys short of the count, a key whose
    // row is gone): throws EDatabaseError (Kind::Damaged) when the table's own pages and what
    // counted them disagree. Otherwise another program changed the table, and the cursor shows it.
    virtual void CheckShortRead() {}
    // The key of the nearest selected row after the row with key `from` (with `backward`, before
    // it) whose value in `field` contains `text` (a FieldCondition::Contains) or is one of
    // `orValues`; an empty `from` searches from the first row (the last). nullopt when there is
    // none, or when `from` is gone.
    virtual std::optional<RowKey> FindKey(int field, const std::string& text, const std::vector<Value>& orValues,
                                          const RowKey& from, bool backward) = 0;

    // One row each, in one transaction; see RecordSource for the rules. Insert returns the key
    // of the stored row; Update the key afterwards (it changes when a key column was written).
    // An empty key (the row was already gone when it was read) is refused as deleted.
    virtual RowKey Insert(const Row& values, const std::vector<bool>& assigned) = 0;
    virtual RowKey Update(const RowKey& key, const Row& original, const Row& values,
                          const std::vector<bool>& assigned) = 0;
    virtual void Delete(const RowKey& key, const Row& original) = 0;
    // See RecordSource::NewRowAbandoned.
    virtual void NewRowAbandoned() {}
    // Reads the table's shape again (its fields, its key, the user's rights); true when it changed,
    // and the following calls serve the new fields with no filter and no order yet. Throws when
    // the table is gone or can no longer be served.
    virtual bool Reshape() { return false; }
};

class QueryStore {
public:
    virtual ~QueryStore() = default;

    virtual const std::vector<FieldDef>& Fields() const = 0;
    // Whether reading rows waits for a server: the grid then paints only rows read already and
    // reads the others once it has painted.
    virtual bool Remote() const { return false; }
    // The query's rows that pass the filter, in that order (rows with equal values in the query's
    // own order, where the engine keeps it); the following calls see them.
    virtual void Select(const RowFilter& filter, const RowOrder& order) = 0;
    virtual std::int64_t Count() = 0;
    // Starts reading the rows from the first.
    virtual void Restart() = 0;
    // The next row into `row`; false after the last (the cursor restarts before reading again).
    virtual bool Next(Row& row) = 0;
};

} // namespace arsenal::data
