#include "data/OrderSeek.h"

namespace arsenal::data {

namespace {

// The three tests on one column, for a row to come after the given one in the direction of
// travel: strictly after it (After), level with it (Same), or either (Reach). Empty: always true.
struct ColumnTests {
    std::string after;
    std::string same;
    std::string reach;
};

const char* const kNever = "1 = 0";

// The tests on the column named `col`, `m` the marker of its value (none for NULL).
ColumnTests Tests(const SeekColumn& c, const std::string& col, bool up, const std::string& m) {
    if (c.value.IsNull()) {
        // NULL is the smallest value: every row reaches it going up, none passes it going down.
        if (up) {
            return {col + " IS NOT NULL", col + " IS NULL", ""};
        }
        return {kNever, col + " IS NULL", col + " IS NULL"};
    }
    if (up) {
        return {col + " > " + m, col + " = " + m, col + " >= " + m};
    }
    if (!c.nullable) {
        return {col + " < " + m, col + " = " + m, col + " <= " + m};
    }
    return {"(" + col + " < " + m + " OR " + col + " IS NULL)", col + " = " + m,
            "(" + col + " <= " + m + " OR " + col + " IS NULL)"};
}

std::string From(const std::vector<SeekColumn>& columns, size_t i, bool before,
                 const std::function<std::string(const Value&)>& bind) {
    const SeekColumn& c = columns[i];
    const bool up = c.descending == before;
    const std::string marker = c.value.IsNull() ? std::string() : bind(c.value);
    const ColumnTests t = Tests(c, c.tested.empty() ? c.column : c.tested, up, marker);
    // The first column's range is named as it stands, for the index to serve; all else is tested
    // on the rows of that range.
    const ColumnTests range = i == 0 ? Tests(c, c.column, up, marker) : t;
    if (i + 1 == columns.size()) {
        return range.after;
    }
    const std::string rest = From(columns, i + 1, before, bind);
    if (t.after == kNever) {
        return range.same + " AND (" + rest + ")";
    }
    const std::string either = "(" + t.after + " OR (" + rest + "))";
    return range.reach.empty() ? either : range.reach + " AND " + either;
}

} // namespace

SeekParts SeekConditions(std::vector<SeekColumn> columns, bool before,
                         const std::function<std::string(const Value&)>& bind) {
    if (columns.empty()) {
        return {kNever, {}};
    }
    SeekParts parts;
    SeekColumn& first = columns.front();
    // Going down from a value, the NULL rows all come last: apart, so that the range on the
    // first column holds no OR.
    if (first.nullable && !first.value.IsNull() && first.descending != before) {
        parts.nulls = first.column + " IS NULL";
        first.nullable = false;
    }
    parts.rows = "(" + From(columns, 0, before, bind) + ")";
    return parts;
}

} // namespace arsenal::data
