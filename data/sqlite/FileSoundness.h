#pragma once
// Whether an SQLite file is sound, told at two costs. A damaged file must never be shown or
// copied as if whole: SQLite reads past the end of a file cut short as zeros, and a table whose
// pages were swapped or wiped yields fewer rows than its indexes count, both without an error.

#include <sqlite3.h>
#include <string>

namespace arsenal::data {

// What every open of a file checks, by its size, each step costing about 15 ms at most: files of
// up to kWholeCheckAtOpenPages pages get SQLite's whole check; files of up to kCheckedAtOpenPages
// its quick check, which reads every page but compares no index with its table, and the count of
// each index against its table's, which finds an index that lost or gained entries (the rows are
// counted through one, so the table would look shorter or longer than it is). A larger file gets
// the checks that cost nothing at open, and the whole check when it is copied.
inline constexpr int kWholeCheckAtOpenPages = 256;
inline constexpr int kCheckedAtOpenPages = 2048;

// Before SQLite first reads the file `db` has open: its header names a schema format SQLite knows
// (1 to 4), else SQLite refuses it with only its general error. Throws EDatabaseError
// (Kind::Damaged) naming `shown`.
void CheckSchemaFormat(sqlite3* db, const std::string& shown);

// At every open: the file is as long as its header says, and the checks above find nothing, or
// only rows that break their table's own rules (a field made required after they were stored),
// which are shown to be mended. Throws EDatabaseError (Kind::Damaged) naming `shown`, and the
// table where SQLite can tell.
void CheckSoundAtOpen(sqlite3* db, const std::string& shown);

// Every full index of `table` holds one entry for each of its rows; throws EDatabaseError
// (Kind::Damaged) naming `shown`, the table and the index that does not.
void CheckIndexCounts(sqlite3* db, const std::string& table, const std::string& shown);

// Before a copy: the same and SQLite's integrity check of every page, index and row; a row that
// breaks its table's own rules is refused too (Kind::Constraint), naming the table, row and rule.
void CheckSoundWhole(sqlite3* db, const std::string& shown);

} // namespace arsenal::data
