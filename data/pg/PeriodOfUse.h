#pragma once
// The search by period of use on the server: arsenal_in_period(take, put, first, last, today)
// (data/SearchText.h) written in the server's SQL, and the indexes of the log that serve it.
//
// The same plan as on a file (data/sqlite/PeriodOfUse.h), on typed dates: a use overlaps the
// days first to last when it was taken by the last day and put back on the first day or later
// (or is still out). A use still going on at the first day was taken in that day's month, or is
// in the index of uses put back in a later month than taken (within the year), or in the one of
// uses put back in a later year; the server combines the ranges of the indexes. Each row
// found is then checked as the search has it (arsenal_day), so the rows are the same with the
// indexes and without them.

#include <string>
#include <vector>

namespace arsenal::data::pg {

struct LogIndex {
    std::string name;
    std::string sql; // CREATE INDEX IF NOT EXISTS ...
};

// The condition for a call with these arguments' texts, in the datasets' SQL (plain names,
// :parameters), which PrepareStatement then makes the server's.
std::string PeriodCondition(const std::string& take, const std::string& put, const std::string& first,
                            const std::string& last, const std::string& today);

// The indexes for the log `table` with those date columns and key
// columns (stored names), named after the table: each date with the key after it (the order the
// grid sorts by it in, NULL first) and the two indexes above.
std::vector<LogIndex> PeriodIndexes(const std::string& table, const std::string& take, const std::string& put,
                                    const std::vector<std::string>& key);

} // namespace arsenal::data::pg
