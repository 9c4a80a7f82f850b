// The search by period of use on a file (arsenal_in_period, written out in SQLite's SQL): the
// same rows as the search always found (the day of each date as the grid reads it) for dates
// stored in every form, with the log's indexes and without them, and on a register the program
// makes (mkdemo, arsenal-import) served by those indexes instead of a read of the whole log.

#include "ImportRuns.h"
#include "PeriodSearchCases.h"
#include "RandomUses.h"
#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/sqlite/Functions.h"
#include "data/sqlite/PeriodOfUse.h"
#include "data/sqlite/SqliteDialect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace arsenal::test;

namespace {

// Each use is told by its ID_G; the dates as other tools and older versions may have stored them.
const char* const kUses = R"sql(
CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);
INSERT INTO Kontrol VALUES (1, 1, '2024-03-01 08:00:00', '2024-03-01 20:00:00');
INSERT INTO Kontrol VALUES (1, 2, '2024-03-02', '2024-03-03');
INSERT INTO Kontrol VALUES (1, 3, '2024-02-28T22:00', '2024-03-01T06:00');
INSERT INTO Kontrol VALUES (1, 4, '01.03.2024', '02.03.2024');
INSERT INTO Kontrol VALUES (1, 5, '1.3.2024 08:00', '1.3.2024 20:00');
INSERT INTO Kontrol VALUES (1, 6, ' 2024-03-04', ' 2024-03-04 ');
INSERT INTO Kontrol VALUES (1, 7, '2024-02-20 08:00:00', '05.03.2024');
INSERT INTO Kontrol VALUES (1, 8, '2023-12-31 20:00:00', '2024-03-01 08:00:00');
INSERT INTO Kontrol VALUES (1, 9, '2020-05-05 08:00:00', '2024-03-05 08:00:00');
INSERT INTO Kontrol VALUES (1, 10, '2019-01-01 08:00:00', NULL);
INSERT INTO Kontrol VALUES (1, 11, '2024-03-03 08:00:00', '');
INSERT INTO Kontrol VALUES (1, 12, '2024-02-30 08:00:00', '2024-03-01 08:00:00');
INSERT INTO Kontrol VALUES (1, 13, 'не записано', '2024-03-01');
INSERT INTO Kontrol VALUES (1, 14, 45352, '2024-03-02');
INSERT INTO Kontrol VALUES (1, 15, '2024-03-06 08:00:00', '2024-03-01 08:00:00');
INSERT INTO Kontrol VALUES (1, 16, '2024-03-01 20:00:00', '2024-03-02 08:00:00');
INSERT INTO Kontrol VALUES (1, 17, '2024-03-01 08:00:00', 45353);
INSERT INTO Kontrol VALUES (1, 18, '2024-04-01 08:00:00', '2024-04-01 20:00:00');
INSERT INTO Kontrol VALUES (1, 19, '2024-01-10 08:00:00', '2024-01-10 20:00:00');
INSERT INTO Kontrol VALUES (1, 20, NULL, '2024-03-01');
INSERT INTO Kontrol VALUES (1, 21, '2024-03-01 08:00:00.250', '2024-03-01 09:00:00');
INSERT INTO Kontrol VALUES (1, 22, '2023-06-01 08:00:00', '2024-01-02 08:00:00');
INSERT INTO Kontrol VALUES (1, 23, '2024-02-10 08:00:00', '2024-03-10 08:00:00');
INSERT INTO Kontrol VALUES (1, 24, '2024-02-29 20:00:00', '2024-03-01 00:00:00');
INSERT INTO Kontrol VALUES (1, 25, '2024-02-29 20:00:00', '2024-03-01 00:00:00');
INSERT INTO Kontrol VALUES (1, 26, '2024-03-05 08:00:00', '2025-01-05 08:00:00');
INSERT INTO Kontrol VALUES (1, 27, '29.02.2024 20:00', '2024-03-01T00:30');
)sql";

void MakeIndexes(const std::string& file) {
    for (const auto& index : arsenal::data::sqlite::PeriodIndexes("Kontrol", "Date_take", "Date_put")) {
        ExecSql(file, index.sql);
    }
}

// What SQLite plans for the window's period search on the file: one line per step.
std::vector<std::string> PlanOfTheSearch(const std::string& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    arsenal::data::sqlite::RegisterFunctions(db, file);
    const std::string sql =
        "EXPLAIN QUERY PLAN " + arsenal::data::sqlite::SqliteSql().WriteOutPortable(kWindowsPeriodSearch);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::vector<std::string> steps;
    while (s && sqlite3_step(s) == SQLITE_ROW) {
        steps.push_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return steps;
}

// A step that reads the whole log, or a whole index of it.
bool ReadsTheWholeLog(const std::vector<std::string>& plan) {
    for (const std::string& step : plan) {
        if (step.rfind("SCAN ", 0) == 0) {
            return true;
        }
    }
    return plan.empty();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

} // namespace

TEST(PeriodSearch, FindsTheUsesByTheDaysOfDatesInEveryStoredFormWithAndWithoutTheIndexes) {
    TempDir dir;
    const std::string file = dir.Path("uses.mdb");
    ExecSql(file, kUses);
    const std::string schema = QueryOne(file, "SELECT group_concat(sql, ';') FROM sqlite_master");

    // The first day of March: taken by then and put back that day or later, or still out (10).
    // Not: 2, 6, 11, 15 taken later; 19, 22 put back before; 12, 13, 14, 20 no day taken; 17 no
    // day put back.
    const std::vector<std::string> march1 = {"1",  "3",  "4",  "5",  "7",  "8",  "9",
                                             "10", "16", "21", "23", "24", "25", "27"};
    EXPECT_EQ(FoundUses(file, kPeriodSearch, kSearchedPeriods[0]), march1);
    std::vector<std::vector<std::string>> withoutIndexes;
    for (const SearchedPeriod& p : kSearchedPeriods) {
        SCOPED_TRACE(p.Name());
        withoutIndexes.push_back(FoundUses(file, kPeriodSearch, p));
        EXPECT_EQ(withoutIndexes.back(), FoundUses(file, kEveryRowsDays, p));
    }
    EXPECT_EQ(QueryOne(file, "SELECT group_concat(sql, ';') FROM sqlite_master"), schema)
        << "searching a file without the indexes wrote into it";

    MakeIndexes(file);
    for (size_t i = 0; i < std::size(kSearchedPeriods); ++i) {
        const SearchedPeriod& p = kSearchedPeriods[i];
        SCOPED_TRACE(p.Name());
        EXPECT_EQ(FoundUses(file, kPeriodSearch, p), withoutIndexes[i]);
    }
}

TEST(PeriodSearch, OnARegisterTheProgramMakesTheIndexesServeItInsteadOfAReadOfTheWholeLog) {
    TempDir dir;
    const std::string demo = dir.Path("demo.mdb");
    ASSERT_EQ(std::system((std::string(ARSENAL_MKDEMO) + " '" + demo + "' --kontrol-rows 3000").c_str()), 0);
    std::vector<std::string> plan = PlanOfTheSearch(demo);
    EXPECT_FALSE(ReadsTheWholeLog(plan)) << Joined(plan);

    const std::string copy = dir.Path("copy.mdb");
    const ToolRun run = RunImport({demo, copy}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    plan = PlanOfTheSearch(copy);
    EXPECT_FALSE(ReadsTheWholeLog(plan)) << Joined(plan);
    // The log's own indexes are the copy's, not left out of it.
    EXPECT_EQ(run.out.find("Kontrol_month_crossing"), std::string::npos) << run.out;

    // Without them the search still runs, over the whole log.
    const std::string bare = dir.Path("bare.mdb");
    ExecSql(bare, kUses);
    EXPECT_TRUE(ReadsTheWholeLog(PlanOfTheSearch(bare)));
}

TEST(PeriodSearch, RandomLogsGiveTheUsesOfTheSearchByEveryRowsDays) {
    for (int log = 0; log < RandomLogCount(3); ++log) {
        std::mt19937_64 rng(static_cast<std::uint64_t>(log) + 1);
        SCOPED_TRACE("log " + std::to_string(log + 1));
        TempDir dir;
        const std::string file = dir.Path("uses.mdb");
        std::string sql = "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
                          "INSERT INTO Kontrol VALUES ";
        const std::vector<RandomUse> uses = RandomUses(rng, 800, true);
        for (const RandomUse& u : uses) {
            sql += (u.id > 1 ? ", (1, " : "(1, ") + std::to_string(u.id) + ", " + u.take + ", " + u.put + ")";
        }
        ExecSql(file, sql);
        for (bool indexed : {false, true}) {
            if (indexed) {
                MakeIndexes(file);
            }
            for (int i = 0; i < 25; ++i) {
                const RandomPeriod p = RandomPeriodOfUse(rng);
                const SearchedPeriod period{p.first.c_str(), p.last.c_str(), p.today.c_str()};
                SCOPED_TRACE(period.Name() + (indexed ? ", indexed" : ""));
                const std::vector<std::string> found = FoundUses(file, kPeriodSearch, period);
                EXPECT_EQ(found, FoundUses(file, kEveryRowsDays, period));
            }
        }
    }
}
