#pragma once
// Which of a table's own rules a row of the source breaks, asked of the SQLite copy that refused
// it, never read from SQLite's English text: the required field it leaves empty, the key or
// unique value it repeats, the check it does not pass.

#include "data/import/RegisterCopy.h"

#include <sqlite3.h>
#include <string>

namespace arsenal::data {

// Binds a value as it is: an empty text or binary value as empty, never as NULL.
int BindCopyValue(sqlite3_stmt* s, int at, const CopyValue& v);

// The phrase for the rule `row` breaks, which `db` refused with `extendedCode` on inserting it
// into `table` (already holding the rows before it): "поле "FIO" обязательно, а оно пусто".
std::string BrokenRule(sqlite3* db, const CopyTable& table, const CopyRow& row, int extendedCode);

// After CREATE UNIQUE INDEX failed: the phrase for the value the rows repeat.
std::string RepeatedValue(sqlite3* db, const CopyTable& table, const CopyIndex& index);

} // namespace arsenal::data
