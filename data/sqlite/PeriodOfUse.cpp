#include "data/sqlite/PeriodOfUse.h"

#include "data/SqlText.h"

namespace arsenal::data::sqlite {

namespace {

// A date in the register's own form: text beginning with the day, yyyy-mm-dd.
std::string StoredForm(const std::string& x) {
    return x + " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'";
}

// The conditions the partial indexes are made with; a query uses the same text, as SQLite
// takes a partial index only for a condition written as the index's own.
std::string MonthCrossing(const std::string& take, const std::string& put) {
    return "substr(" + take + ", 1, 7) <> substr(" + put + ", 1, 7)";
}

std::string YearCrossing(const std::string& take, const std::string& put) {
    return "substr(" + take + ", 1, 4) <> substr(" + put + ", 1, 4)";
}

std::string OtherForms(const std::string& take, const std::string& put) {
    return "NOT (" + StoredForm(take) + " AND (" + put + " IS NULL OR " + StoredForm(put) + "))";
}

} // namespace

std::string PeriodCondition(const std::string& take, const std::string& put, const std::string& first,
                            const std::string& last, const std::string& today) {
    const std::string until = "date(" + last + ", '+1 day')";
    // The month and the year of the first day; the year with its dash, so that SQLite compares it
    // with the dates as text (a lone "2024" would be taken for a number, below every text).
    const std::string month = "substr(" + first + ", 1, 7)";
    const std::string year = "substr(" + first + ", 1, 4) || '-'";
    const std::string candidates = "((" + take + " >= " + month + " AND " + take + " < " + until + ")" + //
                                   " OR (" + take + " >= " + year + " AND " + take + " < " + until + " AND " +
                                   MonthCrossing(take, put) + ")" +                                           //
                                   " OR (" + put + " >= " + first + " AND " + YearCrossing(take, put) + ")" + //
                                   " OR " + put + " IS NULL OR " + put + " = ''" +                            //
                                   " OR (" + take + " IS NOT NULL AND " + OtherForms(take, put) + "))";
    // As the search was always written: the day of each date as the grid reads it.
    const std::string exact = "arsenal_day(" + take + ") <= " + last + " AND arsenal_day(coalesce(nullif(CAST(" + put +
                              " AS TEXT), ''), " + today + ")) >= " + first;
    return "(" + candidates + " AND " + exact + ")";
}

std::vector<LogIndex> PeriodIndexes(const std::string& table, const std::string& take, const std::string& put) {
    const std::string t = QuoteName(take);
    const std::string p = QuoteName(put);
    const std::string on = " ON " + QuoteName(table) + " ";
    std::vector<LogIndex> indexes;
    auto add = [&](const std::string& what, const std::string& definition) {
        const std::string name = table + "_" + what;
        indexes.push_back({name, "CREATE INDEX IF NOT EXISTS " + QuoteName(name) + on + definition});
    };
    add(take, "(" + t + ")");
    add(put, "(" + p + ")");
    add("month_crossing", "(" + t + ") WHERE " + MonthCrossing(t, p));
    add("year_crossing", "(" + p + ") WHERE " + YearCrossing(t, p));
    add("other_dates", "(" + t + ") WHERE " + OtherForms(t, p));
    return indexes;
}

} // namespace arsenal::data::sqlite
