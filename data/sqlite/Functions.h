#pragma once
// SQL functions of our own that the stores' statements use.

#include <sqlite3.h>
#include <string>

namespace arsenal::data::sqlite {

// arsenal_contains(text, needle): 1 when the needle occurs in the text ignoring case for Latin and
// Cyrillic letters (SQLite's LIKE folds only ASCII), every character of the needle standing for
// itself; an empty needle matches every row, a NULL text none.
void RegisterFunctions(sqlite3* db, const std::string& path);

} // namespace arsenal::data::sqlite
