/*
 * Puts the case-ignoring substring test behind the row filters into SQL: both strings go through
 * the same FoldCase, then a plain search decides.
 */
#include "data/sqlite/Functions.h"

#include "data/ValueFormat.h"
#include "data/sqlite/Sqlite.h"

namespace arsenal::data::sqlite {

namespace {

void ContainsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const unsigned char* needle = sqlite3_value_text(argv[1]);
    // Tested before the text, so an empty or NULL needle matches even a row whose text is NULL.
    if (!needle || !*needle) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // A number arrives here as its text, so 12 is found in 2125.
    const unsigned char* text = sqlite3_value_text(argv[0]);
    if (!text) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    std::string h = FoldCase(reinterpret_cast<const char*>(text));
    std::string n = FoldCase(reinterpret_cast<const char*>(needle));
    sqlite3_result_int(ctx, h.find(n) != std::string::npos ? 1 : 0);
}

} // namespace

void RegisterFunctions(sqlite3* db, const std::string& path) {
    int rc = sqlite3_create_function(db, "arsenal_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                     ContainsFunction, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw SqliteError(db, rc, path);
    }
}

} // namespace arsenal::data::sqlite
