/*
 * Turns SQLite's C calls into values and exceptions. A Statement is prepared in its constructor,
 * bound, stepped until Step returns false, and may be reset to run again with the same bindings.
 * Failures in preparing, binding, stepping and Execute become an EDatabaseError through
 * SqliteError, which reads the handle's state and so has to run before another call on that
 * handle.
 */
#include "data/sqlite/Sqlite.h"

namespace arsenal::data {

namespace {

// The low byte is the primary code, so extended codes fall in with their family:
// SQLITE_BUSY_SNAPSHOT, 517, gives 517 & 0xFF = 5, SQLITE_BUSY.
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

// Parameters count from 1, while Column counts from 0.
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
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the caller's value may be gone
        // before the first Step.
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
    EDatabaseError error = SqliteError(db_, sqlite3_extended_errcode(db_), path_);
    // Only after the error is built, because the reset may change what the handle reports; it also
    // ends the read.
    sqlite3_reset(stmt_.get());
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
    // Text and blobs both come here. The text is asked for before the length, because that call
    // may convert the value, and the length keeps bytes after an embedded zero.
    default: {
        const unsigned char* text = sqlite3_column_text(s, index);
        int n = sqlite3_column_bytes(s, index);
        return Value::FromText(text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(n)) : "");
    }
    }
}

void Execute(sqlite3* db, const std::string& sql, const std::string& path) {
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw SqliteError(db, sqlite3_extended_errcode(db), path);
    }
}

} // namespace arsenal::data
