#pragma once
// The search by period of use on a file: arsenal_in_period(take, put, first, last, today)
// (data/SearchText.h) written in SQLite's SQL, and the indexes of the log that serve it.
//
// A use overlaps the days first to last when it was taken by the last day and put back on the
// first day or later (or is still out, and today is not before the first day). Dates stored in
// the register's own form ("yyyy-mm-dd hh:mm:ss", or any text beginning "yyyy-mm-dd") sort as
// the days they name, so a day range on the stored text is a range of an index. What no single
// range can bound is how long before the first day a use still going on then was taken; it is
// bounded by the month: a use taken in an earlier month than it was put back is in a partial
// index of its own (one taken in an earlier year in another), and every other use still going on
// at the first day was taken in that day's month. Dates in any other form (written by other
// tools: "01.03.2024", a number) sit in one more partial index and are read one by one. Each row
// found is then checked exactly as the search has it (arsenal_day, as the grid reads dates), so
// the rows are the same with the indexes and without them; without them the file is read whole.

#include <string>
#include <vector>

namespace arsenal::data::sqlite {

struct LogIndex {
    std::string name;
    std::string sql; // CREATE INDEX IF NOT EXISTS ...
};

// The condition for a call with these arguments' texts (columns, :parameters).
std::string PeriodCondition(const std::string& take, const std::string& put, const std::string& first,
                            const std::string& last, const std::string& today);

// The indexes for the log `table` with those date columns (stored
// names), named after the table: the two dates (also what sorting by them needs) and the three
// partial indexes above.
std::vector<LogIndex> PeriodIndexes(const std::string& table, const std::string& take, const std::string& put);

} // namespace arsenal::data::sqlite
