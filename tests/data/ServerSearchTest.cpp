// The search by period of use on the server register (arsenal_in_period written out in the
// server's SQL): the same uses as the search always found, with the log's indexes and without
// them, and on every register the program makes (the schema administrators run, mkdemo --server,
// arsenal-import) served by those indexes instead of a read of the whole log.

#include "ImportRuns.h"
#include "PeriodSearchCases.h"
#include "PgServer.h"
#include "RandomUses.h"
#include "ServerRegister.h"

#include "core/Names.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/pg/LinkState.h"
#include "data/pg/PeriodOfUse.h"
#include "data/pg/StatementText.h"
#include "data/sqlite/PeriodOfUse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace arsenal::test;

namespace {

// Each use is told by its ID_G (the weapons 1 to 3 of the register, the rest added).
const char* const kUses = R"sql(
DELETE FROM "Kontrol";
INSERT INTO "Guns" ("ID_G", "Model_guns") SELECT g, 'ПМ' FROM generate_series(4, 16) AS g;
INSERT INTO "Kontrol" ("ID_S", "ID_G", "Date_take", "Date_put") VALUES
    (1, 1, '2024-03-01 08:00:00', '2024-03-01 20:00:00'),
    (1, 2, '2024-03-02 00:00:00', '2024-03-03 00:00:00'),
    (1, 3, '2024-02-28 22:00:00', '2024-03-01 06:00:00'),
    (1, 4, '2023-12-31 20:00:00', '2024-03-01 08:00:00'),
    (1, 5, '2020-05-05 08:00:00', '2024-03-05 08:00:00'),
    (1, 6, '2019-01-01 08:00:00', NULL),
    (1, 7, '2024-03-03 08:00:00', NULL),
    (1, 8, '2024-03-06 08:00:00', '2024-03-01 08:00:00'),
    (1, 9, '2024-03-01 20:00:00', '2024-03-02 08:00:00'),
    (1, 10, '2024-04-01 08:00:00', '2024-04-01 20:00:00'),
    (1, 11, '2024-01-10 08:00:00', '2024-01-10 20:00:00'),
    (1, 12, NULL, '2024-03-01 00:00:00'),
    (1, 13, '2023-06-01 08:00:00', '2024-01-02 08:00:00'),
    (1, 14, '2024-02-10 08:00:00', '2024-03-10 08:00:00'),
    (1, 15, '2024-02-29 20:00:00', '2024-03-01 00:00:00'),
    (1, 16, '2024-03-05 08:00:00', '2025-01-05 08:00:00');
)sql";

class ServerSearch : public ::testing::Test {
protected:
    void TearDown() override { arsenal::data::pg::LinkState::CloseAll(); }
    static PgServer& Server() { return PgServer::Shared(); }

    // The plan the server makes for the window's search, as the engine sends it, with reading the
    // whole table made as dear as the server allows: a "Seq Scan" left in it means no index serves.
    static std::string PlanOfTheSearch(const std::string& db) {
        const arsenal::data::pg::PgStatement statement =
            arsenal::data::pg::PrepareStatement(kWindowsPeriodSearch, [](const std::string& word) -> std::string {
                for (const char* stored : {"Kontrol", "Date_take", "Date_put"}) {
                    if (arsenal::SameName(word, stored)) {
                        return stored;
                    }
                }
                return "";
            });
        PgClient admin(Server().AdminConnInfo(db));
        admin.Exec("ANALYZE \"Kontrol\"");
        admin.Exec("SET enable_seqscan = off");
        std::string plan;
        for (const auto& row : admin.Rows("EXPLAIN " + statement.sql, {"2024-03-01", "2024-03-07", "2024-03-20"})) {
            plan += row[0] + "\n";
        }
        return plan;
    }
    static bool ReadsTheWholeLog(const std::string& plan) { return plan.find("Seq Scan") != std::string::npos; }

    TempDir dir_;
};

} // namespace

TEST_F(ServerSearch, FindsTheUsesByTheirDaysWithAndWithoutTheIndexes) {
    const std::string db = MakeServerRegister(Server());
    const std::string link = WriteLink(dir_, Server().SocketUri(db, "clerk"));
    Server().Exec(kUses, db);

    // The first day of March: taken by then and put back that day or later, or still out (6).
    const std::vector<std::string> march1 = {"1", "3", "4", "5", "6", "9", "14", "15"};
    EXPECT_EQ(FoundUses(link, kPeriodSearch, kSearchedPeriods[0]), march1);
    std::vector<std::vector<std::string>> withIndexes;
    for (const SearchedPeriod& p : kSearchedPeriods) {
        SCOPED_TRACE(p.Name());
        withIndexes.push_back(FoundUses(link, kPeriodSearch, p));
        EXPECT_EQ(withIndexes.back(), FoundUses(link, kEveryRowsDays, p));
    }

    for (const auto& index : arsenal::data::pg::PeriodIndexes("Kontrol", "Date_take", "Date_put", {"arsenal_key"})) {
        Server().Exec("DROP INDEX \"" + index.name + "\"", db);
    }
    for (size_t i = 0; i < std::size(kSearchedPeriods); ++i) {
        SCOPED_TRACE(kSearchedPeriods[i].Name());
        EXPECT_EQ(FoundUses(link, kPeriodSearch, kSearchedPeriods[i]), withIndexes[i]);
    }
    EXPECT_TRUE(ReadsTheWholeLog(PlanOfTheSearch(db))) << "without the indexes";
}

TEST_F(ServerSearch, OnEveryRegisterTheProgramMakesTheIndexesServeIt) {
    // The schema administrators run with psql.
    const std::string schema = MakeServerRegister(Server());
    EXPECT_FALSE(ReadsTheWholeLog(PlanOfTheSearch(schema))) << PlanOfTheSearch(schema);

    // mkdemo --server.
    const std::string demo = Server().CreateDatabase("demo");
    const std::string demoLink = dir_.Path("demo.mdb");
    ASSERT_EQ(std::system((std::string(ARSENAL_MKDEMO) + " --server '" + Server().SocketUri(demo, "postgres") + "' '" +
                           demoLink + "' --kontrol-rows 3000")
                              .c_str()),
              0);
    EXPECT_FALSE(ReadsTheWholeLog(PlanOfTheSearch(demo))) << PlanOfTheSearch(demo);

    // arsenal-import of a register file that has none of them.
    const std::string file = dir_.Path("chop.mdb");
    ASSERT_EQ(std::system((std::string(ARSENAL_MKDEMO) + " '" + file + "' --kontrol-rows 3000").c_str()), 0);
    for (const auto& index : arsenal::data::sqlite::PeriodIndexes("Kontrol", "Date_take", "Date_put")) {
        ExecSql(file, "DROP INDEX \"" + index.name + "\"");
    }
    const std::string copy = Server().CreateDatabase("copy");
    Server().CreateRole("clerk");
    const std::string copyLink = WriteLink(dir_, Server().SocketUri(copy, "clerk"), "copy.mdb");
    const ToolRun run = RunImport({file, copyLink}, dir_);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_FALSE(ReadsTheWholeLog(PlanOfTheSearch(copy))) << PlanOfTheSearch(copy);
}

TEST_F(ServerSearch, TheSchemaFileMakesTheIndexesTheEngineWrites) {
    const std::string schema = ReadBytes(ARSENAL_SERVER_SCHEMA);
    for (const auto& index : arsenal::data::pg::PeriodIndexes("Kontrol", "Date_take", "Date_put", {"arsenal_key"})) {
        EXPECT_NE(schema.find(index.sql + ";\n"), std::string::npos) << index.sql;
    }
}

TEST_F(ServerSearch, RandomLogsGiveTheUsesOfTheSearchByEveryRowsDays) {
    const std::string db = MakeServerRegister(Server());
    const std::string link = WriteLink(dir_, Server().SocketUri(db, "clerk"));
    Server().Exec("INSERT INTO \"Guns\" (\"ID_G\", \"Model_guns\") SELECT g, 'ПМ' FROM generate_series(4, 800) AS g",
                  db);
    for (int log = 0; log < RandomLogCount(2); ++log) {
        std::mt19937_64 rng(static_cast<std::uint64_t>(log) + 1);
        SCOPED_TRACE("log " + std::to_string(log + 1));
        std::string sql = "DELETE FROM \"Kontrol\"; INSERT INTO \"Kontrol\" (\"ID_S\", \"ID_G\", \"Date_take\", "
                          "\"Date_put\") VALUES ";
        for (const RandomUse& u : RandomUses(rng, 800, false)) {
            sql += (u.id > 1 ? ", (1, " : "(1, ") + std::to_string(u.id) + ", " + u.take + ", " + u.put + ")";
        }
        Server().Exec(sql + "; ANALYZE \"Kontrol\"", db);
        for (int i = 0; i < 25; ++i) {
            const RandomPeriod p = RandomPeriodOfUse(rng);
            const SearchedPeriod period{p.first.c_str(), p.last.c_str(), p.today.c_str()};
            SCOPED_TRACE(period.Name());
            EXPECT_EQ(FoundUses(link, kPeriodSearch, period), FoundUses(link, kEveryRowsDays, period));
        }
    }
}
