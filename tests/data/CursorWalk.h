#pragma once
// A clerk's random work on one table through a keyset cursor, checked step by step against the
// table as a plain SELECT ... ORDER BY reads it: the cursor's own inserts, updates that move a row
// in the order, out of the filter or to another key, and deletes; another program's inserts,
// updates and deletes; refreshes; orders either way on columns with NULLs and ties; filters;
// scrolling and finds. After each step of the cursor's own the count, the key and the row at every
// position and the position of each key are the table's; after another program's change the
// cursor may show the table as it was until the next refresh, but a row it posts stands where it
// says, and a refresh shows the truth.
//
// Each engine's suite gives the table and another program's connection to it; the walk is the
// same on every engine.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace arsenal::test {

using WalkRows = std::vector<std::vector<std::string>>;

// The walk's table "Walk": a key (an integer "id" the engine numbers, or a text "code" the walk
// gives) and three columns with NULLs and many equal values: "n" integers, "t" texts (case, ё,
// quotes, % and _), "d" dates.
struct WalkTable {
    std::string path; // what the cursor opens
    bool textKey = false;
    bool server = false;
    std::function<void(const std::string&)> exec;     // another program's statement
    std::function<WalkRows(const std::string&)> rows; // its reading, NULL as "<null>"
};

// The statements that make the table with `rows` random rows from `seed` (as the engine's SQL).
std::string WalkTableSql(bool server, bool textKey, int rows, std::uint64_t seed);

struct WalkOutcome {
    std::string fault; // empty when every step held; else the fault and the steps to it
    int steps = 0;
    int posts = 0;   // the cursor's own inserts, updates and deletes that were stored
    int refused = 0; // own updates and deletes of a row another program had changed
    int foreign = 0; // another program's writes
    int checked = 0; // full comparisons of every position with the truth
};

// "steps=… posts=… refused=… foreign=… checked=…", for a long run's log.
std::string Summary(const WalkOutcome& outcome);

// `steps` random steps from `seed`. The table must have been made with WalkTableSql.
WalkOutcome WalkCursor(const WalkTable& table, std::uint64_t seed, int steps);

// The rows of the table, the number of steps and the seeds a suite walks: its own bounded
// numbers, or those of the environment (ARSENAL_WALK_ROWS, ARSENAL_WALK_STEPS, ARSENAL_WALK_SEED)
// for a long run by hand.
int WalkRowCount(int bounded);
int WalkSteps(int bounded);
std::vector<std::uint64_t> WalkSeeds(std::vector<std::uint64_t> bounded);

} // namespace arsenal::test
