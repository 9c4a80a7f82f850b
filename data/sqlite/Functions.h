#pragma once
// The portable SQL functions of data/SearchText.h, registered on every SQLite connection.

#include <sqlite3.h>
#include <string>

namespace arsenal::data::sqlite {

void RegisterFunctions(sqlite3* db, const std::string& path);

} // namespace arsenal::data::sqlite
