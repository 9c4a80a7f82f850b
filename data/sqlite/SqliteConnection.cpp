/*
 * Opens a database file, or an in-memory copy of an Access file, as one connection and gives out
 * its tables, queries and rows. OpenFile and OpenAccessCopy both go through Open, which sets up
 * the handle before anything is read. OpenTable and OpenQuery hand the connection to their stores
 * as a shared pointer, so it must be owned by a shared_ptr, as both factories arrange. A table
 * with a key gets a KeysetCursor, one without a QueryCursor. ReadRows instead collects its rows in
 * memory and lets go of the file.
 */
#include "data/sqlite/SqliteConnection.h"

#include "data/KeysetCursor.h"
#include "data/QueryCursor.h"
#include "data/ValueFormat.h"
#include "data/access/MdbReaderProcess.h"
#include "data/sqlite/FileSoundness.h"
#include "data/sqlite/Functions.h"
#include "data/sqlite/ReadOnlyWal.h"
#include "data/sqlite/SqliteQueryStore.h"
#include "data/sqlite/SqliteTableStore.h"
#include "data/sqlite/TableShape.h"

#include <algorithm>

namespace arsenal::data::sqlite {

SqliteConnection::SqliteConnection(std::string path, bool accessCopy)
    : path_(std::move(path)), accessCopy_(accessCopy) {}

// Can run twice on one connection: the new handle replaces and closes the old one. The timeout,
// foreign_keys and the functions belong to a handle, not to the file, so they are set again each
// time.
void SqliteConnection::Open(const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    // One thread uses a connection at a time: SQLite's lock around every call on it is not needed,
    // and a read of every row makes a dozen such calls a row.
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Taken over before the check, as SQLite usually hands back a handle even when opening fails,
    // and it must be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        throw SqliteError(raw, rc, path_);
    }
    sqlite3_busy_timeout(Handle(), 3000);
    sqlite3_extended_result_codes(Handle(), 1);
    Execute(Handle(), "PRAGMA foreign_keys = ON", path_);
    RegisterFunctions(Handle(), path_);
}

std::shared_ptr<SqliteConnection> SqliteConnection::OpenFile(const std::string& path, bool writable) {
    std::shared_ptr<SqliteConnection> c(new SqliteConnection(path, false));
    // A relative name is anchored, so that a file called ":memory:" or "file:..." stays a file.
    c->Open(path[0] == '/' ? path : "./" + path, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    CheckSchemaFormat(c->Handle(), path);
    if (!writable) {
        c->readOnlyReason_ = "Файл \"" + path + "\" доступен только для чтения: изменять его строки нельзя.";
    }
    try {
        // Opening alone does not read the schema; this query does, so a file SQLite cannot read
        // fails here, where the WAL case can be told apart.
        Execute(c->Handle(), "SELECT count(*) FROM sqlite_schema", path);
    } catch (const EDatabaseError& e) {
        const std::string immutable = writable ? std::string() : ReadOnlyWalName(e.ExtendedCode(), path, path);
        if (immutable.empty()) {
            throw;
        }
        // Replaces the handle that failed. Without SQLITE_OPEN_URI the name could be taken for a
        // plain file name and immutable=1 would be lost.
        c->Open(immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        Execute(c->Handle(), "SELECT count(*) FROM sqlite_schema", path);
    }
    CheckSoundAtOpen(c->Handle(), path);
    return c;
}

std::shared_ptr<SqliteConnection> SqliteConnection::OpenAccessCopy(const std::string& path) {
    std::shared_ptr<SqliteConnection> c(new SqliteConnection(path, true));
    // The copy lives in memory and goes with the handle, so SQL run on it does not reach the
    // Access file.
    c->Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    c->readOnlyReason_ = "База данных Access \"" + path + "\" открыта только для чтения: изменять её строки нельзя.";
    ImportAccessFileIsolated(path, c->Handle());
    return c;
}

std::vector<std::string> SqliteConnection::TableNames() {
    Statement s(Handle(), "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY rowid", path_);
    std::vector<std::string> names;
    while (s.Step()) {
        names.push_back(s.Column(0).text);
    }
    return names;
}

std::string SqliteConnection::ResolveTable(const std::string& name) {
    std::string folded;
    for (const std::string& stored : TableNames()) {
        if (stored == name) {
            return stored;
        }
        // Only the first loose match is kept and the loop goes on, because an exact match later in
        // the list still wins.
        if (folded.empty() && SameName(stored, name)) {
            folded = stored;
        }
    }
    if (!folded.empty()) {
        return folded;
    }
    throw EDatabaseError("В базе данных \"" + path_ + "\" нет таблицы \"" + name + "\".",
                         EDatabaseError::Kind::Missing);
}

std::unique_ptr<RecordSource> SqliteConnection::OpenTable(const std::string& table) {
    TableShape shape = ReadTableShape(Handle(), path_, table);
    if (shape.key.empty()) {
        // Rows that cannot be told apart are still shown, in the order the engine gives them.
        std::string reason = shape.readOnlyReason;
        auto store = std::make_unique<SqliteQueryStore>(shared_from_this(), "SELECT * FROM " + QuoteName(table),
                                                        QueryParameters{});
        // The connection's own reason, when there is one, outranks the table's.
        return std::make_unique<QueryCursor>(std::move(store), readOnlyReason_.empty() ? reason : readOnlyReason_);
    }
    if (shape.fields.empty()) {
        throw EDatabaseError("В таблице \"" + table + "\" базы данных \"" + path_ + "\" нет полей.",
                             EDatabaseError::Kind::Other);
    }
    return std::make_unique<KeysetCursor>(
        std::make_unique<SqliteTableStore>(shared_from_this(), table, std::move(shape)));
}

std::unique_ptr<RecordSource> SqliteConnection::OpenQuery(const std::string& sql, const QueryParameters& params) {
    return std::make_unique<QueryCursor>(std::make_unique<SqliteQueryStore>(shared_from_this(), sql, params));
}

std::vector<DeclaredReference> SqliteConnection::DeclaredReferences(const std::string& table) {
    std::vector<DeclaredReference> found;
    for (DeclaredReference& r : ReadForeignKeys(Handle(), path_, table)) {
        try {
            r.table = ResolveTable(r.table);
        } catch (const EDatabaseError&) {
            continue; // a reference to a table the file lacks refers to nothing shown
        }
        // The reference is kept only if its key names a field of the table found, and then in the
        // stored spelling; an empty key drops it.
        for (const FieldDef& field : TableFields(r.table)) {
            if (!r.key.empty() && SameName(field.name, r.key)) {
                r.key = field.name;
                found.push_back(r);
                break;
            }
        }
    }
    return found;
}

std::vector<FieldDef> SqliteConnection::TableFields(const std::string& table) {
    return ReadTableShape(Handle(), path_, table).fields;
}

std::vector<Row> SqliteConnection::ReadRows(const std::string& sql, const QueryParameters& params, int limit) {
    Statement s(Handle(), sql, path_);
    sqlite3_stmt* raw = s.Get();
    // SQLite numbers parameters from 1 and includes the prefix in the name: ":first" is looked up
    // as "first". A bare ? has no name and is looked up as empty text.
    for (int i = 1; i <= sqlite3_bind_parameter_count(raw); ++i) {
        const char* marker = sqlite3_bind_parameter_name(raw, i);
        const std::string name = marker && *marker ? marker + 1 : "";
        const auto value =
            std::find_if(params.begin(), params.end(), [&](const auto& p) { return SameName(p.first, name); });
        if (value == params.end()) {
            throw EDatabaseError("Параметр \":" + name + "\" запроса не задан.", EDatabaseError::Kind::Missing);
        }
        s.BindText(i, value->second);
    }
    std::vector<Row> rows;
    // The limit is tested before the step, so no row beyond it is fetched; a limit of zero or less
    // gives no rows.
    while (static_cast<int>(rows.size()) < limit && s.Step()) {
        Row row(static_cast<size_t>(s.ColumnCount()));
        for (int c = 0; c < s.ColumnCount(); ++c) {
            row[static_cast<size_t>(c)] = s.Column(c);
        }
        rows.push_back(std::move(row));
    }
    // A finished read holds no lock on the file.
    s.Reset();
    return rows;
}

} // namespace arsenal::data::sqlite
