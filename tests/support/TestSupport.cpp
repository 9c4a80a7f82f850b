/*
 * Gives tests a self-deleting folder, raw file access and a SQLite connection that turns engine
 * errors into exceptions. The one-shot functions wrap a temporary Connection, so their file is
 * closed again when they return.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace arsenal::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp overwrites the six X in place, so it needs a writable buffer, and the string then
    // holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "arsenal-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overloads keep a failed clean-up from throwing out of the destructor.
    std::error_code ec;
    // A test may leave the folder unwritable; give the permission back so it can be removed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
}

Connection::Connection(const std::string& file, int busyTimeoutMs) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message is copied before
        // that handle is closed here, since the destructor doesn't run for a constructor that
        // throws.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + file + ": " + message);
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

Connection::~Connection() {
    sqlite3_close_v2(db_);
}

void Connection::Exec(const std::string& sql) {
    char* err = nullptr;
    // Runs several statements in turn and stops at the first error; earlier ones stay in effect
    // unless the script opened a transaction.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw std::runtime_error(message + " in: " + sql);
    }
}

std::vector<std::vector<std::string>> Connection::Rows(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // Compiles the first statement of `sql`; text after it is ignored.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    }
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* t = sqlite3_column_text(stmt, i);
            row.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
        }
        rows.push_back(std::move(row));
    }
    // Read before finalize, while it still describes the last step; finalizing before the throw
    // keeps the statement from leaking.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        throw std::runtime_error(message + " in: " + sql);
    }
    return rows;
}

// Further rows and columns are ignored, and a NULL comes back as "<null>" without throwing.
std::string Connection::One(const std::string& sql) {
    auto rows = Rows(sql);
    if (rows.empty() || rows[0].empty()) {
        throw std::runtime_error("no value from: " + sql);
    }
    return rows[0][0];
}

void ExecSql(const std::string& file, const std::string& sql) {
    Connection(file).Exec(sql);
}

std::vector<std::vector<std::string>> QueryRows(const std::string& file, const std::string& sql) {
    return Connection(file).Rows(sql);
}

std::string QueryOne(const std::string& file, const std::string& sql) {
    return Connection(file).One(sql);
}

std::string ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace arsenal::test
