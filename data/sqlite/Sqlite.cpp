/*
 * Turns SQLite result codes into EDatabaseError and runs statements behind the Statement wrapper.
 * A statement is prepared in the constructor, bound, then stepped, with Column read after a Step
 * that returned true; Reset makes it ready for another run. Failures are thrown through
 * SqliteError, except that Step first asks GoneTable whether a table has vanished and, if so,
 * names it instead. Statement holds the connection as a bare pointer, so the handle has to outlive
 * its use.
 */
#include "data/sqlite/Sqlite.h"

#include "core/Names.h"

#include <vector>

namespace arsenal::data {

namespace {

// Only the low byte counts, so extended codes join their primary one: SQLITE_BUSY_SNAPSHOT, 517,
// gives 517 & 0xFF = 5, which is SQLITE_BUSY, and so Kind::Busy.
EDatabaseError::Kind KindOf(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EDatabaseError::Kind::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return EDatabaseError::Kind::Damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return EDatabaseError::Kind::ReadOnly;
    case SQLITE_CONSTRAINT:
        return EDatabaseError::Kind::Constraint;
    default:
        return EDatabaseError::Kind::Other;
    }
}

// The tables the statement names that the file no longer holds (another program dropped or
// renamed them since the statement was made): the first of them, or empty.
std::string GoneTable(sqlite3* db, sqlite3_stmt* stmt) {
    const char* sql = stmt ? sqlite3_sql(stmt) : nullptr;
    if (!sql) {
        return {};
    }
    const std::vector<SqlToken> tokens = SqlTokens(sql);
    std::vector<std::string> names = TablesNamed(tokens);
    // The token after UPDATE or INTO is taken as a table name, in addition to what TablesNamed
    // finds. Writing i + 1 < size keeps an empty token list from wrapping below zero.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const bool written = tokens[i].kind == SqlToken::Word &&
                             (SameName(tokens[i].text, "UPDATE") || SameName(tokens[i].text, "INTO"));
        if (written && tokens[i + 1].kind != SqlToken::Symbol) {
            names.push_back(tokens[i + 1].text);
        }
    }
    for (const std::string& name : names) {
        if (name.rfind("pragma_", 0) == 0) {
            continue; // SQLite's own table-valued functions
        }
        sqlite3_stmt* look = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT 1 FROM sqlite_schema WHERE type IN ('table', 'view') AND name = ?1 "
                               "COLLATE NOCASE",
                               -1, &look, nullptr) != SQLITE_OK) {
            // If the schema itself cannot be read, no table is blamed and Step throws the error it
            // already has.
            sqlite3_finalize(look);
            return {};
        }
        sqlite3_bind_text(look, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(look);
        sqlite3_finalize(look);
        // SQLITE_DONE on the first step means there is no such table or view; a row means it
        // exists, and an error such as busy proves nothing.
        if (rc == SQLITE_DONE) {
            return name;
        }
    }
    return {};
}

} // namespace

EDatabaseError SqliteError(sqlite3* db, int rc, const std::string& path) {
    return EDatabaseError(EngineMessage(db, rc, path), KindOf(rc), rc & 0xFF, rc);
}

Statement::Statement(sqlite3* db, const std::string& sql, const std::string& path) : db_(db), path_(path) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    stmt_.reset(stmt);
    if (rc != SQLITE_OK) {
        throw SqliteError(db, rc, path);
    }
}

void Statement::Bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    switch (value.kind) {
    case Value::Null:
        rc = sqlite3_bind_null(stmt_.get(), index);
        break;
    case Value::Integer:
        rc = sqlite3_bind_int64(stmt_.get(), index, value.integer);
        break;
    case Value::Real:
        rc = sqlite3_bind_double(stmt_.get(), index, value.real);
        break;
    case Value::Text:
        // SQLITE_TRANSIENT makes SQLite copy the text, so the Value may be gone before the
        // statement is stepped.
        rc = sqlite3_bind_text64(stmt_.get(), index, value.text.data(), value.text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
    }
    if (rc != SQLITE_OK) {
        throw SqliteError(db_, rc, path_);
    }
}

void Statement::BindText(int index, const std::string& text) {
    Bind(index, Value::FromText(text));
}

void Statement::BindInteger(int index, std::int64_t value) {
    Bind(index, Value::FromInteger(value));
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // The handle's extended code is the precise one even where the step's own is not.
    const int code = sqlite3_extended_errcode(db_);
    // Made before the reset and GoneTable, whose own SQLite calls can replace the handle's last
    // error.
    EDatabaseError error = SqliteError(db_, code, path_);
    sqlite3_reset(stmt_.get());
    // A statement that ran before fails to be made again when a table it reads is gone.
    if (const std::string gone = (code & 0xFF) == SQLITE_ERROR ? GoneTable(db_, stmt_.get()) : std::string();
        !gone.empty()) {
        throw EDatabaseError("В файле \"" + path_ + "\" больше нет таблицы \"" + gone +
                                 "\": её удалила или переименовала другая программа.",
                             EDatabaseError::Kind::Missing, SQLITE_ERROR, code);
    }
    throw error;
}

void Statement::Reset() {
    sqlite3_reset(stmt_.get());
}

Value Statement::Column(int index) const {
    sqlite3_stmt* s = stmt_.get();
    switch (sqlite3_column_type(s, index)) {
    case SQLITE_INTEGER:
        return Value::FromInteger(sqlite3_column_int64(s, index));
    case SQLITE_FLOAT:
        return Value::FromReal(sqlite3_column_double(s, index));
    case SQLITE_NULL:
        return Value();
    // Text and blobs both end here. The text is fetched before its length, so that the count is of
    // the converted UTF-8 bytes; zero bytes inside it survive.
    default: {
        const unsigned char* text = sqlite3_column_text(s, index);
        int n = sqlite3_column_bytes(s, index);
        return Value::FromText(text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) : "");
    }
    }
}

// Statements ahead of the failing one have already run, and outside a transaction their changes
// stay.
void Execute(sqlite3* db, const std::string& sql, const std::string& path) {
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw SqliteError(db, sqlite3_extended_errcode(db), path);
    }
}

} // namespace arsenal::data
