// The keyset cursor of a server's table, walked at random against the server's own truth
// (CursorWalk.h), the other program being another clerk's connection.

#include "CursorWalk.h"
#include "PgServer.h"
#include "ServerRegister.h"

#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace arsenal::test;

namespace {

// One kind of table to walk. The row and step counts are base figures: they pass through
// WalkRowCount and WalkSteps before use.
struct WalkCase {
    const char* name;
    bool textKey;
    int rows;
    int steps;
};

const WalkCase kWalks[] = {
    {"numbered keys", false, 1100, 100},
    {"text keys", true, 700, 80},
};

} // namespace

// The cursor works through clerk's link while a separate administrator's connection serves the
// walk's exec and rows calls.
TEST(ServerCursorWalk, EveryStepShowsTheServerAsItIs) {
    PgServer& server = PgServer::Shared();
    for (const WalkCase& c : kWalks) {
        for (std::uint64_t seed : WalkSeeds({6})) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const std::string db = MakeServerRegister(server, "walk");
            // The same seed fills the table and drives the walk, so the seed in the trace
            // identifies both. Clerk needs the sequences as well as the table, because an insert
            // that takes its number from a sequence requires USAGE on it.
            server.Exec(WalkTableSql(true, c.textKey, WalkRowCount(c.rows), seed) +
                            "GRANT SELECT, INSERT, UPDATE, DELETE ON \"Walk\" TO clerk;"
                            "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO clerk;",
                        db);
            TempDir dir;
            PgClient other(server.AdminConnInfo(db));
            WalkTable table;
            table.path = WriteLink(dir, server.SocketUri(db, "clerk"));
            table.textKey = c.textKey;
            table.server = true;
            // Both functions hold `other` by reference, so it must outlive the walk.
            table.exec = [&](const std::string& sql) { other.Exec(sql); };
            table.rows = [&](const std::string& sql) { return other.Rows(sql); };
            const WalkOutcome outcome = WalkCursor(table, seed, WalkSteps(c.steps));
            arsenal::data::pg::LinkState::CloseAll();
            EXPECT_EQ(outcome.fault, "");
            std::cout << c.name << ", seed " << seed << ": " << Summary(outcome) << "\n";
            // A walk that did nothing would report no fault either.
            EXPECT_GT(outcome.posts, 0) << "the walk stored nothing";
            EXPECT_GT(outcome.checked, 0) << "the walk compared nothing";
        }
    }
}
