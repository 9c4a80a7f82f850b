#pragma once
// The portable SQL functions of data/SearchText.h on SQLite: those it calls row by row, registered
// on every connection, and those written out in its own SQL before a query is prepared, so that
// the file's indexes serve them.

#include "data/SqlMacros.h"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace arsenal::data::sqlite {

void RegisterFunctions(sqlite3* db, const std::string& path);

const std::vector<SqlMacro>& WrittenOutFunctions();

} // namespace arsenal::data::sqlite
