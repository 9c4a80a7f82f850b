#include "data/pg/PeriodOfUse.h"

#include "data/SqlText.h"

namespace arsenal::data::pg {

namespace {

// The date a use put back in a later month (or year) than taken is found by, NULL for every other
// use: an index on it holds those uses in its order, and the statistics the server gathers for
// the index tell it how few they are (a partial index would be taken for half the table, and the
// search planned for that many rows).
std::string Crossed(const char* unit, const std::string& take, const std::string& put, const std::string& by) {
    return std::string("(CASE WHEN date_trunc('") + unit + "', " + take + ") <> date_trunc('" + unit + "', " + put +
           ") THEN " + by + " END)";
}

// A day bound as a parameter, as a timestamp at its midnight: the same type as the columns, so
// that the comparison is one an index on them serves.
std::string Midnight(const std::string& day) {
    return "CAST(CAST(" + day + " AS date) AS timestamp)";
}

} // namespace

std::string PeriodCondition(const std::string& take, const std::string& put, const std::string& first,
                            const std::string& last, const std::string& today) {
    const std::string from = Midnight(first);
    const std::string until = Midnight(last) + " + interval '1 day'";
    const std::string month = Crossed("month", take, put, take);
    const std::string candidates = "((" + take + " >= date_trunc('month', " + from + ") AND " + take + " < " + until +
                                   ") OR (" + month + " >= date_trunc('year', " + from + ") AND " + month + " < " +
                                   until + ") OR " + Crossed("year", take, put, put) + " >= " + from + " OR " + put +
                                   " IS NULL)";
    // As the search was always written (arsenal_day written out in its turn, PgDialect.h).
    const std::string exact = "arsenal_day(" + take + ") <= CAST(" + last +
                              " AS date) AND arsenal_day(coalesce(nullif(CAST(" + put + " AS TEXT), ''), " + today +
                              ")) >= CAST(" + first + " AS date)";
    return "(" + candidates + " AND " + exact + ")";
}

std::vector<LogIndex> PeriodIndexes(const std::string& table, const std::string& take, const std::string& put,
                                    const std::vector<std::string>& key) {
    const std::string t = QuoteName(take);
    const std::string p = QuoteName(put);
    std::string keys;
    for (const std::string& k : key) {
        keys += ", " + QuoteName(k);
    }
    const std::string on = " ON " + QuoteName(table) + " ";
    std::vector<LogIndex> indexes;
    auto add = [&](const std::string& what, const std::string& definition) {
        const std::string name = table + "_" + what;
        indexes.push_back({name, "CREATE INDEX IF NOT EXISTS " + QuoteName(name) + on + definition});
    };
    add(take, "(" + t + " NULLS FIRST" + keys + ")");
    add(put, "(" + p + " NULLS FIRST" + keys + ")");
    add("month_crossing", "(" + Crossed("month", t, p, t) + ")");
    add("year_crossing", "(" + Crossed("year", t, p, p) + ")");
    return indexes;
}

} // namespace arsenal::data::pg
