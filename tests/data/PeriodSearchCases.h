#pragma once
// What the tests of the search by period of use share on both engines: the search, the search as
// it was written before the log had indexes (every row's dates read one by one), the window's own
// query, and the periods each register's uses are searched for.

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace arsenal::test {

inline constexpr const char* kPeriodSearch =
    "SELECT ID_G FROM Kontrol WHERE arsenal_in_period(Date_take, Date_put, :first, :last, :today) ORDER BY ID_G";
inline constexpr const char* kEveryRowsDays = "SELECT ID_G FROM Kontrol WHERE arsenal_day(Date_take) <= :last"
                                              " AND arsenal_day(coalesce(nullif(CAST(Date_put AS TEXT), ''), :today))"
                                              " >= :first ORDER BY ID_G";
inline constexpr const char* kWindowsPeriodSearch = "SELECT * FROM Kontrol WHERE arsenal_in_period(Date_take, "
                                                    "Date_put, :first, :last, :today) ORDER BY arsenal_day(Date_take), "
                                                    "Date_take";

struct SearchedPeriod {
    const char* first;
    const char* last;
    const char* today;

    std::string Name() const { return std::string(first) + " to " + last + ", today " + today; }
};

inline constexpr SearchedPeriod kSearchedPeriods[] = {
    {"2024-03-01", "2024-03-01", "2024-03-20"}, {"2024-03-02", "2024-03-07", "2024-03-20"},
    {"2024-02-01", "2024-02-29", "2024-03-20"}, {"2024-03-21", "2024-03-31", "2024-03-20"},
    {"2024-03-21", "2024-03-31", "2024-04-02"}, {"2023-12-31", "2024-01-01", "2024-03-20"},
    {"2019-06-01", "2019-06-07", "2024-03-20"}, {"2024-12-30", "2025-02-01", "2025-03-01"},
    {"2000-01-01", "2030-12-31", "2024-03-20"},
};

// The ID_G of the uses `sql` finds for the period in the register (a file or a link), in order;
// the count the dataset gives must be theirs.
inline std::vector<std::string> FoundUses(const std::string& reg, const char* sql, const SearchedPeriod& p) {
    TADODataSet q;
    q.SetConnectionString(data::BuildConnectionString(reg));
    q.SetCommandText(sql);
    q.Parameters().ParamByName("first").SetValue(p.first);
    q.Parameters().ParamByName("last").SetValue(p.last);
    q.Parameters().ParamByName("today").SetValue(p.today);
    q.Open();
    std::vector<std::string> ids;
    for (; !q.Eof(); q.Next()) {
        ids.push_back(q.Fields(0)->AsString());
    }
    EXPECT_EQ(static_cast<std::int64_t>(ids.size()), q.RecordCount());
    return ids;
}

} // namespace arsenal::test
