// The keyset cursor of a file, walked at random against the file's own truth (CursorWalk.h).

#include "CursorWalk.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace arsenal::test;

namespace {

// Walks a keyset cursor over freshly made files and fails on the first disagreement it reports.
// Each case runs once per seed: the table is built from the seed, a second connection plays the
// other program, and the walk's outcome is asserted and printed.
struct WalkCase {
    const char* name;
    bool textKey;
    int rows; // across several chunks of keys and pages of rows, or within one
    int steps;
};

const WalkCase kWalks[] = {
    {"numbered keys, a few pages", false, 700, 160},
    {"numbered keys, more pages than are held", false, 2600, 60},
    {"text keys", true, 1100, 120},
    {"an empty table", false, 0, 80},
};

} // namespace

TEST(CursorWalk, EveryStepShowsTheFileAsItIs) {
    for (const WalkCase& c : kWalks) {
        for (std::uint64_t seed : WalkSeeds({10, 11})) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            TempDir dir;
            const std::string file = dir.Path("walk.mdb");
            // A case of 0 rows stays empty even when the environment sets a row count, as
            // WalkRowCount is asked only for the others.
            ExecSql(file, WalkTableSql(false, c.textKey, c.rows ? WalkRowCount(c.rows) : 0, seed));
            Connection other(file);
            WalkTable table;
            table.path = file;
            table.textKey = c.textKey;
            table.exec = [&](const std::string& sql) { other.Exec(sql); };
            table.rows = [&](const std::string& sql) { return other.Rows(sql); };
            const WalkOutcome outcome = WalkCursor(table, seed, WalkSteps(c.steps));
            EXPECT_EQ(outcome.fault, "");
            std::cout << c.name << ", seed " << seed << ": " << Summary(outcome) << "\n";
            // An empty fault would also pass a walk that did nothing, hence these two checks.
            EXPECT_GT(outcome.posts, 0) << "the walk stored nothing";
            EXPECT_GT(outcome.checked, 0) << "the walk compared nothing";
        }
    }
}
