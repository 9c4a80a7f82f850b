#pragma once
// The embedded engine's connection: an SQLite 3 file, read and written (read only when the file
// is), or the in-memory copy an Access file is read into (read only, offering an editable copy). Its tables are
// served to the keyset cursor by SqliteTableStore, its queries to the query cursor by
// SqliteQueryStore; both keep the connection alive.

#include "data/Engine.h"
#include "data/sqlite/Sqlite.h"

#include <memory>
#include <string>
#include <vector>

namespace arsenal::data::sqlite {

class SqliteConnection : public Connection, public std::enable_shared_from_this<SqliteConnection> {
public:
    // An SQLite 3 file; opened read only when `writable` is false. Reads the schema, so that a
    // damaged or locked file fails here and names itself. Never creates the file.
    static std::shared_ptr<SqliteConnection> OpenFile(const std::string& path, bool writable);
    // An Access file, read into an in-memory copy through the Access reader.
    static std::shared_ptr<SqliteConnection> OpenAccessCopy(const std::string& path);

    bool OffersEditableCopy() const override { return accessCopy_; }
    const std::string& Source() const override { return path_; }
    std::string ReadOnlyReason() const override { return readOnlyReason_; }
    std::vector<std::string> TableNames() override;
    std::string ResolveTable(const std::string& name) override;
    std::unique_ptr<RecordSource> OpenTable(const std::string& table) override;
    std::unique_ptr<RecordSource> OpenQuery(const std::string& sql, const QueryParameters& params) override;
    std::vector<DeclaredReference> DeclaredReferences(const std::string& table) override;
    std::vector<FieldDef> TableFields(const std::string& table) override;
    std::vector<Row> ReadRows(const std::string& sql, const QueryParameters& params, int limit) override;

    sqlite3* Handle() const { return db_.get(); }

private:
    SqliteConnection(std::string path, bool accessCopy);
    // Opens `name` with `flags` and sets the connection up: busy timeout, extended codes,
    // foreign keys, our SQL functions.
    void Open(const std::string& name, int flags);

    SqliteHandle db_;
    std::string path_;
    bool accessCopy_; // the in-memory copy of an Access file
    std::string readOnlyReason_;
};

} // namespace arsenal::data::sqlite
