#pragma once
// A database file opened by what its header says it is: an SQLite 3 file is read and written
// (read only when the file is); an Access file (Jet 3, Jet 4, ACE) is read through libmdb into an
// in-memory copy and is read-only. A missing file is never created, and opening writes nothing.

#include "data/Sqlite.h"
#include "data/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace arsenal::data {

class Database {
public:
    enum class Kind { Sqlite, Access };

    // Throws EDatabaseError naming the file: missing, a folder, unreadable, too short, damaged,
    // not a database, or held by another program.
    static std::shared_ptr<Database> Open(const std::string& path);

    sqlite3* Handle() const { return db_.get(); }
    const std::string& Path() const { return path_; }
    Kind FileKind() const { return kind_; }
    // Why rows cannot be changed; empty for a writable file.
    const std::string& ReadOnlyReason() const { return readOnlyReason_; }

    // The table's stored name, matched without regard to case; throws naming the file and table.
    std::string ResolveTable(const std::string& name) const;
    // The table's columns in order; `rowidColumn` gets the column that is the row key, or -1.
    std::vector<FieldDef> TableFields(const std::string& table, int* rowidColumn) const;

private:
    Database() = default;
    void Configure();

    SqliteHandle db_;
    std::string path_;
    Kind kind_ = Kind::Sqlite;
    std::string readOnlyReason_;
};

// Reads every user table of an Access file into the empty SQLite database `target`.
void ImportAccessFile(const std::string& path, sqlite3* target);

} // namespace arsenal::data
