#pragma once
// The SQL condition "the row comes after (or before) this row" in an order of columns, for a seek
// that starts from a row's values instead of counting rows to skip: both table stores step from
// chunk to chunk, count the rows before a key and find the next match with it. Written in plain
// SQL both engines read; NULL sorts before every value, as the stores order it.

#include "data/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace arsenal::data {

struct SeekColumn {
    std::string column; // quoted, as the statement names it
    bool descending = false;
    Value value; // the row's value in it
    // A key column never holds NULL: its tests are plain ranges, which an index serves whichever
    // way the seek goes (a test that also takes NULL rows in going down is not one).
    bool nullable = true;
    // How the tests inside the condition name it, so that only the range on the first column is
    // the engine's to serve with an index (SQLite's "+column"); empty: as `column`.
    std::string tested;
};

// The condition "the row comes after the row whose values these are, in the order of `columns`"
// (the last ones the key, so that one row at most is equal in all); with `before`, "before it".
// `bind` gives the marker of a new parameter holding a value; a column's value is bound once,
// and a NULL value is never bound (the condition's text says IS NULL). The condition on the first
// column is a range (col >= value AND ...), which an index on it serves; the rest is tested on
// the rows of that range, never looked up apart in other indexes and merged, which would hold a
// list of every row counted in memory.
//
// It comes in two parts whose rows together are its rows: `rows`, whose first column is a range
// without NULL, and `nulls`, the rows whose first column is NULL when going down from a value
// (NULL sorts first, so it comes last down), empty otherwise; `nulls` binds no value. All NULL
// rows come after the others in the direction of travel. Every engine asks for the two apart
// (TableSql.h): "range OR IS NULL" is no range of an index, and the server would read every
// row its scan passes, SQLite merge two scans of the index in a list of every row.
struct SeekParts {
    std::string rows;
    std::string nulls;
};
SeekParts SeekConditions(std::vector<SeekColumn> columns, bool before,
                         const std::function<std::string(const Value&)>& bind);

} // namespace arsenal::data
