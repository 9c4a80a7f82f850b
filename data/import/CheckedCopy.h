#pragma once
// The copy of an SQLite register with SQLite's check of the whole file (data/sqlite/FileSoundness.h)
// beside it rather than before it: the check reads every page and compares every index with its
// table, about as long as the copy takes, so on a connection of its own it takes no time of the
// copy's. The copy commits only once the check has passed, and a damaged file is told as damaged
// whatever the copy met first, as when the check ran first.

#include "data/import/RegisterCopy.h"

#include <string>

namespace arsenal::data {

class SqliteSource;

// Copies `from`, the register at `path` opened by SqliteSource::Open, into `target` (CopyRegister,
// messages naming `path`). A stop the progress asks for (by throwing) ends the check at once.
CopySummary CopyCheckedSqlite(SqliteSource& from, const std::string& path, RegisterTarget& target,
                              const CopyProgress& progress);

} // namespace arsenal::data
