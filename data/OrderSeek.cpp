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

ColumnTests Tests(const SeekColumn& c, bool up, const std::function<std::string(const Value&)>& bind) {
    const std::string& col = c.column;
    if (c.value.IsNull()) {
        // NULL is the smallest value: every row reaches it going up, none passes it going down.
        if (up) {
            return {col + " IS NOT NULL", col + " IS NULL", ""};
        }
        return {kNever, col + " IS NULL", col + " IS NULL"};
    }
    const std::string m = bind(c.value);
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
    const ColumnTests t = Tests(c, c.descending == before, bind);
    if (i + 1 == columns.size()) {
        return t.after;
    }
    const std::string rest = From(columns, i + 1, before, bind);
    if (t.after == kNever) {
        return t.same + " AND (" + rest + ")";
    }
    const std::string either = "(" + t.after + " OR (" + rest + "))";
    return t.reach.empty() ? either : t.reach + " AND " + either;
}

} // namespace

std::string SeekCondition(const std::vector<SeekColumn>& columns, bool before,
                          const std::function<std::string(const Value&)>& bind) {
    if (columns.empty()) {
        return kNever;
    }
    return "(" + From(columns, 0, before, bind) + ")";
}

} // namespace arsenal::data
