#pragma once
// Owning wrappers for SQLite handles and statements. Constructors throw EDatabaseError; the
// destructors never throw. A failure is raised at once with SQLite's codes in the error: nothing
// is kept aside for a later question.

#include "data/DatabaseError.h"
#include "data/SqlText.h"
#include "data/Value.h"

#include <cstdint>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace arsenal::data {

struct SqliteCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};

// The message for a failed call, naming the file and the cause SQLite's codes and the system's error
// number tell (busy, damaged, a folder closed for writing, a file moved away, ...); never SQLite's
// English text, except the sentence of a trigger's RAISE, which is the table author's own.
std::string EngineMessage(sqlite3* db, int rc, const std::string& path);
// The error for a failed call: EngineMessage, its kind, and SQLite's primary and extended codes.
EDatabaseError SqliteError(sqlite3* db, int rc, const std::string& path);

class Statement {
public:
    // `path` names the file in messages.
    Statement(sqlite3* db, const std::string& sql, const std::string& path);

    void Bind(int index, const Value& value);
    void BindText(int index, const std::string& text);
    void BindInteger(int index, std::int64_t value);
    // True while there is a row; throws on a failure (the statement is reset then).
    bool Step();
    // Ready to run again; the bound values stay.
    void Reset();

    int ColumnCount() const { return sqlite3_column_count(stmt_.get()); }
    Value Column(int index) const;
    std::int64_t ColumnInteger(int index) const { return sqlite3_column_int64(stmt_.get(), index); }
    sqlite3_stmt* Get() const { return stmt_.get(); }

private:
    sqlite3* db_;
    std::string path_;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt_;
};

// Runs SQL text that returns no rows (one statement or several).
void Execute(sqlite3* db, const std::string& sql, const std::string& path);

} // namespace arsenal::data
