#pragma once
// Whether an SQLite file is sound, told at two costs. A damaged file must never be shown or
// copied as if whole: SQLite reads past the end of a file cut short as zeros, and a table whose
// pages were swapped or wiped yields fewer rows than its indexes count, both without an error.

#include <sqlite3.h>
#include <string>

namespace arsenal::data {

// Files of up to this many pages get SQLite's quick check at every open: about 20 ms at most.
// A larger one gets the checks that cost nothing at open, and the whole check when it is copied.
inline constexpr int kCheckedAtOpenPages = 2048;

// At every open: the file is as long as its header says, and SQLite's quick check finds nothing
// in a file of up to kCheckedAtOpenPages pages, or only rows that break their table's own rules
// (a field made required after they were stored), which are shown to be mended. Throws
// EDatabaseError (Kind::Damaged) naming `shown`, and the table where SQLite can tell.
void CheckSoundAtOpen(sqlite3* db, const std::string& shown);

// Before a copy: the same and SQLite's integrity check of every page, index and row; a row that
// breaks its table's own rules is refused too (Kind::Constraint), naming the table, row and rule.
void CheckSoundWhole(sqlite3* db, const std::string& shown);

} // namespace arsenal::data
