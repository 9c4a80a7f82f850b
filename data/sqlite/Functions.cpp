#include "data/sqlite/Functions.h"

#include "data/SearchText.h"
#include "data/sqlite/PeriodOfUse.h"
#include "data/sqlite/Sqlite.h"

namespace arsenal::data::sqlite {

namespace {

const char* Text(sqlite3_value* value) {
    return reinterpret_cast<const char*>(sqlite3_value_text(value));
}

void ResultText(sqlite3_context* ctx, const std::string& text) {
    sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void ContainsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const char* needle = Text(argv[1]);
    if (!needle || !*needle) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const char* text = Text(argv[0]);
    if (!text) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_result_int(ctx, SearchFold(text).find(SearchFold(needle)) != std::string::npos ? 1 : 0);
}

void FoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const char* text = Text(argv[0]);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    ResultText(ctx, SearchFold(text));
}

void ShownDateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const char* text = Text(argv[0]);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    ResultText(ctx, ShownDate(text));
}

void DayFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const char* text = Text(argv[0]);
    const std::optional<std::string> day = text ? StoredDay(text) : std::nullopt;
    if (!day) {
        sqlite3_result_null(ctx);
        return;
    }
    ResultText(ctx, *day);
}

} // namespace

void RegisterFunctions(sqlite3* db, const std::string& path) {
    struct Function {
        const char* name;
        int arguments;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    const Function functions[] = {
        {"arsenal_contains", 2, ContainsFunction},
        {"arsenal_fold", 1, FoldFunction},
        {"arsenal_day", 1, DayFunction},
        {"arsenal_shown_date", 1, ShownDateFunction},
    };
    for (const Function& f : functions) {
        int rc = sqlite3_create_function(db, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.call,
                                         nullptr, nullptr);
        if (rc != SQLITE_OK) {
            throw SqliteError(db, rc, path);
        }
    }
}

const std::vector<SqlMacro>& WrittenOutFunctions() {
    static const std::vector<SqlMacro> macros{
        {"arsenal_in_period", 5,
         [](const std::vector<std::string>& a) { return PeriodCondition(a[0], a[1], a[2], a[3], a[4]); }},
    };
    return macros;
}

} // namespace arsenal::data::sqlite
