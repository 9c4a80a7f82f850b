/*
 * Lets SQL call the folding and date rules of SearchText. RegisterFunctions attaches the callbacks
 * to one connection, and SQLite then runs them while it steps a statement. Each callback takes its
 * arguments through Text, where an SQL NULL arrives as a null pointer, and leaves one result in
 * the context. The two searches also share Needle, which carries the folded search text from row
 * to row.
 */
#include "data/sqlite/Functions.h"

#include "data/SearchText.h"
#include "data/sqlite/Sqlite.h"

namespace arsenal::data::sqlite {

namespace {

const char* Text(sqlite3_value* value) {
    return reinterpret_cast<const char*>(sqlite3_value_text(value));
}

void ResultText(sqlite3_context* ctx, const std::string& text) {
    sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The text looked for, folded; it is the same in every row of a statement, so it is folded once
// and kept by SQLite with the statement.
class Needle {
public:
    // Slot 1 is the index of the argument the text came from. SQLite keeps data there only for an
    // argument constant in the statement and may drop it early, so null just means folding again.
    Needle(sqlite3_context* ctx, const char* text) : ctx_(ctx) {
        kept_ = static_cast<const std::string*>(sqlite3_get_auxdata(ctx, 1));
        if (!kept_) {
            folded_ = SearchFold(text);
        }
    }
    // Stored only now, after the last use of Folded(): sqlite3_set_auxdata may run the deleter at
    // once, so the text must not be needed afterwards.
    ~Needle() {
        if (!kept_) {
            sqlite3_set_auxdata(ctx_, 1, new std::string(std::move(folded_)),
                                [](void* p) { delete static_cast<std::string*>(p); });
        }
    }
    Needle(const Needle&) = delete;
    Needle& operator=(const Needle&) = delete;
    const std::string& Folded() const { return kept_ ? *kept_ : folded_; }

private:
    sqlite3_context* ctx_;
    const std::string* kept_;
    std::string folded_;
};

// `text` must come from an earlier Text call on the same value: in that order the count matches
// the bytes pointed to.
std::string_view Bytes(sqlite3_value* value, const char* text) {
    return std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value)));
}

// arsenal_contains(x, t), and arsenal_date_contains(x, t) on x as the grid shows it as a date.
template <bool date> void ContainsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const char* needle = Text(argv[1]);
    // Decided before x is looked at, so an empty or NULL search matches rows where x is NULL as
    // well.
    if (!needle || !*needle) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const char* text = Text(argv[0]);
    if (!text) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const Needle wanted(ctx, needle);
    thread_local std::string shown;
    thread_local std::string haystack;
    std::string_view value = Bytes(argv[0], text);
    if (date) {
        shown.clear();
        AppendShownDate(value, shown);
        value = shown;
    }
    haystack.clear();
    AppendSearchFold(value, haystack);
    sqlite3_result_int(ctx, haystack.find(wanted.Folded()) != std::string::npos ? 1 : 0);
}

void FoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const char* text = Text(argv[0]);
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    ResultText(ctx, SearchFold(text));
}

void DayFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const char* text = Text(argv[0]);
    // No day gives NULL, not empty text: a comparison with NULL is not true, so the row fails the
    // range test in PeriodCondition.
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
        {"arsenal_contains", 2, ContainsFunction<false>},
        {"arsenal_date_contains", 2, ContainsFunction<true>},
        {"arsenal_fold", 1, FoldFunction},
        {"arsenal_day", 1, DayFunction},
    };
    for (const Function& f : functions) {
        int rc = sqlite3_create_function(db, f.name, f.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.call,
                                         nullptr, nullptr);
        if (rc != SQLITE_OK) {
            throw SqliteError(db, rc, path);
        }
    }
}

} // namespace arsenal::data::sqlite
