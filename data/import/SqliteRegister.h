#pragma once
// An SQLite register as the source or the target of a copy (data/import/RegisterCopy.h).

#include "data/import/PartFile.h"
#include "data/import/RegisterCopy.h"
#include "data/sqlite/Sqlite.h"

#include <memory>
#include <string>
#include <vector>

namespace arsenal::data {

// Reads a register's tables inside one read transaction, so the copy is of one moment of the file.
// Views, triggers and virtual tables are listed in LeftOut; what a table's statement declares
// beyond the description goes with it (CopyTable::sqliteSql) for an SQLite target to keep.
class SqliteSource : public RegisterSource {
public:
    // Opens the file read-only; throws EDatabaseError naming it, or `name` when given (a
    // temporary copy of another file is named as that file). Without `waitWhileBusy` a file a
    // writer is about to change is refused at once (Kind::Busy), not waited for: a second reader
    // beside one of the program's that holds the file waits for a writer that waits for that one.
    static std::unique_ptr<SqliteSource> Open(const std::string& path, const std::string& name = {},
                                              bool waitWhileBusy = true);
    // Over a database held open elsewhere; `name` names it in messages.
    SqliteSource(sqlite3* db, std::string name);
    ~SqliteSource() override;

    // SQLite's integrity check of the whole file, in the read transaction the copy reads in;
    // throws EDatabaseError naming the file damaged.
    void CheckSound();
    // Whether a writer waits for this read to end (a rollback journal) rather than writing beside
    // it (WAL): whether a connection opened meanwhile reads the same moment of the file.
    bool WritersWait();
    // Whether the name it was opened by names another file now (one put in its place, or none).
    bool Replaced();
    // Ends a check or a read running on another thread, which then throws; safe from any thread.
    void Interrupt() { sqlite3_interrupt(db_); }

    const std::vector<CopyTable>& Tables() const override { return tables_; }
    // A table that yields fewer or more rows than it counts (an index that does not agree with
    // the table's own pages) throws EDatabaseError naming the file damaged.
    void Begin(size_t table) override;
    const CopyRow* Next() override;
    // What the copy does not carry, one phrase each ("представление \"Итоги\"").
    const std::vector<std::string>& LeftOut() const { return leftOut_; }

private:
    void ReadSchema();
    CopyTable ReadTable(const std::string& name, const std::string& sql);
    void ReadDeclared(CopyTable& table);
    void ReadIndexes(CopyTable& table);
    void ReadReferences(CopyTable& table);
    void CheckReferenced(const CopyTable& table, const CopyReference& reference);

    SqliteHandle owned_;
    sqlite3* db_;
    std::string name_;
    std::vector<CopyTable> tables_;
    std::vector<std::string> rowOrder_; // per table: the row key to read the rows in, or empty
    std::vector<std::string> leftOut_;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> rows_;
    size_t table_ = 0;
    std::int64_t read_ = 0;
    CopyRow row_;
    bool inTransaction_ = false;
};

// Writes a new register. Into a new file (NewFile): under a hidden name beside it, renamed at
// Commit and removed otherwise; or into an empty file the caller made (IntoFile).
class SqliteTarget : public RegisterTarget {
public:
    static std::unique_ptr<SqliteTarget> NewFile(const std::string& path);
    // Writes into `file`, an empty file its caller made and will name once the copy is whole;
    // messages name the file `shownName`.
    static std::unique_ptr<SqliteTarget> IntoFile(const std::string& file, const std::string& shownName);
    ~SqliteTarget() override;

    void CreateTables(const std::vector<CopyTable>& tables) override;
    void BeginRows(size_t table) override;
    void Write(const CopyRow& row) override;
    void Finish() override;
    std::unique_ptr<RegisterSource> ReadBack() override;
    void Commit() override;

private:
    SqliteTarget(std::unique_ptr<PartFile> part, SqliteHandle db, std::string file, std::string name);
    static SqliteHandle OpenFile(const std::string& file, const std::string& shownName);
    void Exec(const std::string& sql);
    [[noreturn]] void Fail(int rc);
    void CheckReferences();

    std::unique_ptr<PartFile> part_;
    // The file written, read back through a connection of its own.
    std::string file_;
    SqliteHandle owned_;
    sqlite3* db_;
    std::string name_;
    std::vector<CopyTable> tables_;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> insert_;
    std::vector<size_t> written_; // the columns the insert names, in its order
    size_t table_ = 0;            // the table the rows go into
    bool inTransaction_ = false;
};

} // namespace arsenal::data
