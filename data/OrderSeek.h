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
};

// True for the rows after the row whose values these are, in the order of `columns` (the last
// ones the key, so that one row at most is equal in all); with `before`, for those before it.
// `bind` gives the marker of a new parameter holding a value; a column's value is bound once,
// and a NULL value is never bound (the condition's text says IS NULL). The condition on the first
// column is a range (col >= value AND ...), which an index on it serves.
std::string SeekCondition(const std::vector<SeekColumn>& columns, bool before,
                          const std::function<std::string(const Value&)>& bind);

} // namespace arsenal::data
