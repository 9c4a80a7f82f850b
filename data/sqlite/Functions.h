#pragma once
// The portable SQL functions of data/SearchText.h that SQLite calls row by row, registered on
// every connection; those written out in its own SQL before a query is prepared, so that the
// file's indexes serve them, are its dialect's (SqliteDialect.h).

#include <sqlite3.h>
#include <string>

namespace arsenal::data::sqlite {

void RegisterFunctions(sqlite3* db, const std::string& path);

} // namespace arsenal::data::sqlite
