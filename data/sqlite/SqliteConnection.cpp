#include "data/sqlite/SqliteConnection.h"

#include "data/KeysetCursor.h"
#include "data/QueryCursor.h"
#include "data/ValueFormat.h"
#include "data/access/MdbReaderProcess.h"
#include "data/sqlite/FileSoundness.h"
#include "data/sqlite/Functions.h"
#include "data/sqlite/SqliteQueryStore.h"
#include "data/sqlite/SqliteTableStore.h"
#include "data/sqlite/TableShape.h"

namespace arsenal::data::sqlite {

SqliteConnection::SqliteConnection(std::string path, EngineKind kind) : path_(std::move(path)), kind_(kind) {}

void SqliteConnection::Open(const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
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
    std::shared_ptr<SqliteConnection> c(new SqliteConnection(path, EngineKind::Sqlite));
    // A relative name is anchored, so that a file called ":memory:" or "file:..." stays a file.
    c->Open(path[0] == '/' ? path : "./" + path, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    if (!writable) {
        c->readOnlyReason_ = "Файл \"" + path + "\" доступен только для чтения: изменять его строки нельзя.";
    }
    Execute(c->Handle(), "SELECT count(*) FROM sqlite_schema", path);
    CheckSoundAtOpen(c->Handle(), path);
    return c;
}

std::shared_ptr<SqliteConnection> SqliteConnection::OpenAccessCopy(const std::string& path) {
    std::shared_ptr<SqliteConnection> c(new SqliteConnection(path, EngineKind::Access));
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

} // namespace arsenal::data::sqlite
