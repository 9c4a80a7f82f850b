/*
 * Builds an SQLite database from table descriptions and the rows handed to it. CreateTables begins
 * one transaction and makes the tables, BeginRows and Write fill them one at a time, and Finish
 * adds the indexes, commits, checks the references and closes the connection. After that only
 * ReadBack, which opens the file anew, and Commit are of use. NewFile works in a part file that
 * Commit publishes, while IntoFile writes straight to the file it is given.
 */
#include "data/DatabaseError.h"
#include "data/import/RuleBreach.h"
#include "data/import/SqliteRegister.h"
#include "data/sqlite/PeriodOfUse.h"

namespace arsenal::data {

namespace {

// Used for a table that comes without an SQLite statement. Quoting aside, a column id of type
// INTEGER that is not null and is the key gives CREATE TABLE t (id INTEGER NOT NULL, PRIMARY KEY
// (id)).
std::string CreateTableSql(const CopyTable& table) {
    std::string sql = "CREATE TABLE " + QuoteName(table.name) + " (";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const CopyColumn& c = table.columns[i];
        sql += (i ? ", " : "") + QuoteName(c.name);
        if (!c.type.empty()) {
            sql += " " + c.type;
        }
        if (c.notNull) {
            sql += " NOT NULL";
        }
        if (!c.defaultSql.empty()) {
            // SQLite accepts an expression as a default only in parentheses; a plain literal may
            // stand in them too.
            sql += " DEFAULT (" + c.defaultSql + ")";
        }
    }
    if (!table.primaryKey.empty()) {
        sql += ", PRIMARY KEY (" + QuotedColumns(table, table.primaryKey) + ")";
    }
    for (const std::string& check : table.checks) {
        sql += ", CHECK (" + check + ")";
    }
    for (const CopyReference& r : table.references) {
        sql += ", FOREIGN KEY (" + QuotedColumns(table, r.columns) + ") REFERENCES " + QuoteName(r.parent);
        // Without a field list SQLite takes the parent's primary key, which is what empty
        // parentColumns means.
        if (!r.parentColumns.empty()) {
            std::string parents;
            for (const std::string& p : r.parentColumns) {
                parents += (parents.empty() ? "" : ", ") + QuoteName(p);
            }
            sql += " (" + parents + ")";
        }
        if (!r.onUpdate.empty()) {
            sql += " ON UPDATE " + r.onUpdate;
        }
        if (!r.onDelete.empty()) {
            sql += " ON DELETE " + r.onDelete;
        }
    }
    return sql + ")";
}

} // namespace

// There is no create flag, so the file must already exist. Errors carry shownName, which lets
// NewFile report the path asked for instead of the part's.
SqliteHandle SqliteTarget::OpenFile(const std::string& file, const std::string& shownName) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        throw EDatabaseError(EngineMessage(raw, rc, shownName));
    }
    // The extended codes tell which rule a refused row breaks.
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

std::unique_ptr<SqliteTarget> SqliteTarget::NewFile(const std::string& path) {
    auto part = std::make_unique<PartFile>(path);
    SqliteHandle db = OpenFile(part->PartPath(), path);
    // Copied beforehand because part is moved away in the next statement, and the order in which
    // arguments are evaluated is not fixed.
    const std::string file = part->PartPath();
    return std::unique_ptr<SqliteTarget>(new SqliteTarget(std::move(part), std::move(db), file, path));
}

std::unique_ptr<SqliteTarget> SqliteTarget::IntoFile(const std::string& file, const std::string& shownName) {
    return std::unique_ptr<SqliteTarget>(new SqliteTarget(nullptr, OpenFile(file, shownName), file, shownName));
}

SqliteTarget::SqliteTarget(std::unique_ptr<PartFile> part, SqliteHandle db, std::string file, std::string name)
    : part_(std::move(part)), file_(std::move(file)), owned_(std::move(db)), db_(owned_.get()), name_(std::move(name)) {
    // The part is thrown away on any failure and renamed only once it is whole: no journal needed.
    // References are checked once all rows are in (Finish): rows come in the source's order, which
    // may put a row before the one it refers to.
    Exec("PRAGMA foreign_keys = OFF");
    Exec("PRAGMA journal_mode = OFF");
    Exec("PRAGMA synchronous = OFF");
    Exec("PRAGMA locking_mode = EXCLUSIVE");
}

// After a completed Finish nothing is left to do here: no transaction is open, so the null db_ is
// not used.
SqliteTarget::~SqliteTarget() {
    insert_.reset();
    if (inTransaction_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    owned_.reset(); // closed before the part file goes
}

void SqliteTarget::Exec(const std::string& sql) {
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Fail(rc);
    }
}

void SqliteTarget::Fail(int rc) {
    throw EDatabaseError(EngineMessage(db_, rc, name_));
}

void SqliteTarget::CreateTables(const std::vector<CopyTable>& tables) {
    // Kept as a copy, since BeginRows finds tables by number and Finish still needs their indexes
    // and sequences.
    tables_ = tables;
    Exec("BEGIN");
    // Set only once BEGIN has succeeded, so the destructor rolls back only a transaction that was
    // really opened.
    inTransaction_ = true;
    for (const CopyTable& t : tables_) {
        // An SQLite source's own statement keeps all it declares.
        Exec(t.sqliteSql.empty() ? CreateTableSql(t) : t.sqliteSql);
    }
}

void SqliteTarget::BeginRows(size_t table) {
    const CopyTable& t = tables_.at(table);
    table_ = table;
    // A computed field's values come from its expression, kept with the source's statement.
    written_.clear();
    std::string names;
    std::string marks;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        // SQLite refuses an insert into a computed field. A table made by CreateTableSql has it as
        // an ordinary column, so there the value is written.
        if (t.columns[i].generated && !t.sqliteSql.empty()) {
            continue;
        }
        names += (written_.empty() ? "" : ", ") + QuoteName(t.columns[i].name);
        marks += written_.empty() ? "?" : ", ?";
        // Maps parameters to positions in the row: for a, computed b and c this holds {0, 2}, and
        // Write binds row[2] to the second parameter.
        written_.push_back(i);
    }
    const std::string sql = "INSERT INTO " + QuoteName(t.name) + " (" + names + ") VALUES (" + marks + ")";
    sqlite3_stmt* stmt = nullptr;
    insert_.reset();
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    insert_.reset(stmt);
    if (rc != SQLITE_OK) {
        Fail(rc);
    }
}

void SqliteTarget::Write(const CopyRow& row) {
    sqlite3_stmt* s = insert_.get();
    for (size_t w = 0; w < written_.size(); ++w) {
        // Parameters count from 1. Each one is bound anew for every row, so nothing of the
        // previous row remains.
        int rc = BindCopyValue(s, static_cast<int>(w + 1), row[written_[w]]);
        if (rc != SQLITE_OK) {
            Fail(rc);
        }
    }
    int rc = sqlite3_step(s);
    // The statement is reset even after a failure, so that it is no longer running when BrokenRule
    // uses the connection; rc already holds the code.
    sqlite3_reset(s);
    // The low byte is the primary code: a repeated unique value gives 2067, and 2067 & 0xFF is 19,
    // SQLITE_CONSTRAINT. The full code goes to BrokenRule.
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
        // Rows come as the source holds them: a rule they break is the source's own.
        throw RowBreaksRule(tables_.at(table_).name, BrokenRule(db_, tables_.at(table_), row, rc));
    }
    if (rc != SQLITE_DONE) {
        Fail(rc);
    }
}

// Indexes are built after all rows are in, which costs less than updating them with every insert.
// A unique index therefore finds repeated values here and not in Write.
void SqliteTarget::Finish() {
    insert_.reset();
    for (const CopyTable& t : tables_) {
        for (const CopyIndex& index : t.indexes) {
            if (!t.sqliteSql.empty() && index.inTable) {
                continue; // made with the table by its own statement
            }
            // The source's statement comes first, since it can express partial and expression
            // indexes. Otherwise one is composed from the columns, also for a UNIQUE constraint
            // that CreateTableSql did not write.
            const std::string sql = !index.sqliteSql.empty()
                                        ? index.sqliteSql
                                        : std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                                              QuoteName(index.name) + " ON " + QuoteName(t.name) + " (" +
                                              QuotedColumns(t, index.columns, index.descending) + ")";
            const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
            // An index without columns was partial or on an expression; there is no field list to
            // look for the repeated value by, so the engine's own message is used.
            if ((rc & 0xFF) == SQLITE_CONSTRAINT && index.unique && !index.columns.empty()) {
                throw RowBreaksRule(t.name, RepeatedValue(db_, t, index));
            }
            if (rc != SQLITE_OK) {
                Fail(rc);
            }
        }
        // If the source's last number was 10 and its highest remaining row is 7, the inserts leave
        // 7 and the UPDATE raises it to 10. For an empty table there is no row to update, so the
        // INSERT adds one.
        if (t.sequence > 0) {
            // AUTOINCREMENT goes on after the last number it gave, a row deleted since included.
            for (const char* sql : {"UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2",
                                    "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                                    "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)"}) {
                Statement s(db_, sql, name_);
                s.BindText(1, t.name);
                s.BindInteger(2, t.sequence);
                s.Step();
            }
        }
        // Makes the log's period indexes; SqliteSource::ReadIndexes left out plain ones of the
        // same names, so the two do not collide.
        if (const std::optional<LogDates> dates = LogDatesOf(t)) {
            for (const sqlite::LogIndex& index :
                 sqlite::PeriodIndexes(t.name, t.columns[static_cast<size_t>(dates->take)].name,
                                       t.columns[static_cast<size_t>(dates->put)].name)) {
                Exec(index.sql);
            }
        }
    }
    Exec("COMMIT");
    inTransaction_ = false;
    CheckReferences();
    // Exclusive locking holds the file until the connection closes, so it must be closed before
    // ReadBack opens another.
    owned_.reset();
    db_ = nullptr;
}

void SqliteTarget::CheckReferences() {
    Statement check(db_, "SELECT \"table\", parent FROM pragma_foreign_key_check LIMIT 1", name_);
    if (check.Step()) {
        throw RowBreaksRule(check.Column(0).text, "в ней есть строки, ссылающиеся на несуществующие строки таблицы \"" +
                                                      check.Column(1).text + "\"");
    }
}

// Opens file_, which for a new file is the part's path, so it belongs after Finish and before
// Commit.
std::unique_ptr<RegisterSource> SqliteTarget::ReadBack() {
    return SqliteSource::Open(file_);
}

void SqliteTarget::Commit() {
    // Without a part, as after IntoFile, the data is already in its place.
    if (part_) {
        part_->Publish();
    }
}

} // namespace arsenal::data
