/*
 * Reads an SQLite database as a description of its tables and a stream of their rows, so that it
 * can be copied elsewhere. Open finds a way to read the file and hands the connection to the
 * source it builds; the constructor begins a transaction and reads the schema inside it, and the
 * destructor ends it, so schema, row counts and rows come from one state of the file. tables_ and
 * rowOrder_ run in parallel by table number. Begin picks a table, then Next is called until it
 * returns null, where the rows read are compared with the count taken at the start.
 */
#include "data/DatabaseError.h"
#include "data/FileHeader.h"
#include "data/ValueFormat.h"
#include "data/import/SqliteRegister.h"
#include "data/sqlite/FileSoundness.h"
#include "data/sqlite/PeriodOfUse.h"
#include "data/sqlite/ReadOnlyWal.h"

#include <algorithm>
#include <sys/stat.h>

namespace arsenal::data {

namespace {

// The names SQLite gives the row key, the first that no column of the table takes for itself.
std::string RowKeyName(const CopyTable& table) {
    // A column named "rowid" hides the row key under that name, so a table with such a column gets
    // "_rowid_". With all three names taken the result is empty, and Begin reads the table
    // unsorted.
    for (const char* key : {"rowid", "_rowid_", "oid"}) {
        bool taken = std::any_of(table.columns.begin(), table.columns.end(),
                                 [&](const CopyColumn& c) { return SameName(c.name, key); });
        if (!taken) {
            return key;
        }
    }
    return {};
}

// Gives the position in table.columns, the form in which references hold their own fields, or -1
// when no column has the name.
int ColumnIndex(const CopyTable& table, const std::string& name) {
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (SameName(table.columns[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// NO ACTION is SQL's default, so it is held as an empty string and CreateTableSql writes no clause
// for it.
std::string Action(const std::string& rule) {
    return rule == "NO ACTION" ? std::string() : rule;
}

} // namespace

namespace {

// Opened read-only, with SQLite's extended codes (which tell a file left mid-change apart).
SqliteHandle OpenReading(const std::string& file, const std::string& named, int flags, bool waitWhileBusy = true) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // The handle takes the connection before the result is looked at: SQLite usually gives one
    // even when opening fails, and it has to be closed after its message is read.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        throw EDatabaseError(EngineMessage(raw, rc, named));
    }
    sqlite3_extended_result_codes(raw, 1);
    // In milliseconds: a locked file is retried for up to three seconds, or refused at once with
    // 0.
    sqlite3_busy_timeout(raw, waitWhileBusy ? 3000 : 0);
    return db;
}

// Opening does not yet read the database, so this small query is what brings out a file that
// cannot be read, a lock, or a change left unfinished. Its result code decides Open's next step.
int FirstRead(sqlite3* db) {
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
}

} // namespace

// Tries up to three ways in, from the least intrusive: a plain read-only connection, the name
// ReadOnlyWalName offers, and a short writable opening that lets SQLite undo an unfinished change.
// Whichever is used, the source itself reads through a read-only connection.
std::unique_ptr<SqliteSource> SqliteSource::Open(const std::string& path, const std::string& name, bool waitWhileBusy) {
    const std::string& named = name.empty() ? path : name;
    // A relative name is anchored, so that a file called ":memory:" or "file:..." stays a file.
    std::string anchored = !path.empty() && path[0] == '/' ? path : "./" + path;
    SqliteHandle db = OpenReading(anchored, named, SQLITE_OPEN_READONLY, waitWhileBusy);
    CheckSchemaFormat(db.get(), named);
    int rc = FirstRead(db.get());
    // The error code must be taken here, while db is still the connection that failed. The second
    // way is tried only if the read failed and there is a name for it; that name is a URI, hence
    // the extra open flag.
    if (const std::string immutable = ReadOnlyWalName(sqlite3_extended_errcode(db.get()), path, named);
        rc != SQLITE_OK && !immutable.empty()) {
        db = OpenReading(immutable, named, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        rc = FirstRead(db.get());
    }
    struct stat st {};
    // These two codes mean that a rollback journal or a WAL must be recovered first, which a
    // read-only connection may not do. They are extended codes and can be compared only because
    // OpenReading turned those on. If the file may not be written, rc stays as it is and is thrown
    // below.
    if ((rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY) && ::stat(path.c_str(), &st) == 0 &&
        MayWrite(path, st.st_mode)) {
        // A writer stopped mid-change: its change is undone, as the window's writable open undoes it.
        db.reset();
        SqliteHandle writer = OpenReading(anchored, named, SQLITE_OPEN_READWRITE);
        // The read, not the open, makes SQLite carry out the recovery.
        rc = FirstRead(writer.get());
        if (rc != SQLITE_OK) {
            throw EDatabaseError(EngineMessage(writer.get(), rc, named));
        }
        // The writable connection is closed before the file is opened again, so that none of its
        // locks stand in the reader's way.
        writer.reset();
        db = OpenReading(anchored, named, SQLITE_OPEN_READONLY);
        rc = FirstRead(db.get());
    }
    if (rc != SQLITE_OK) {
        throw SqliteError(db.get(), rc, named);
    }
    // db keeps the connection until the source is complete: should the constructor throw, db
    // closes it, which also ends the transaction begun there.
    auto source = std::make_unique<SqliteSource>(db.get(), named);
    source->owned_ = std::move(db);
    return source;
}

// Works on a connection it does not own; only Open passes ownership on afterwards. The connection
// must not be inside a transaction already, as SQLite refuses a nested BEGIN.
SqliteSource::SqliteSource(sqlite3* db, std::string name) : db_(db), name_(std::move(name)) {
    // A plain BEGIN takes no lock yet. The first query of ReadSchema fixes the state of the file
    // that later reads see.
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw EDatabaseError(EngineMessage(db_, rc, name_));
    }
    inTransaction_ = true;
    ReadSchema();
}

SqliteSource::~SqliteSource() {
    // The row statement is finalized before the transaction ends and before owned_ closes the
    // connection, since SQLite does not fully close one that still has statements.
    rows_.reset();
    if (inTransaction_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// Goes through the schema twice: first sorting its entries into tables to copy and things to
// report in leftOut_, then reading each table with queries of its own. Names SQLite reserves are
// skipped; the underscore is escaped because LIKE takes a bare one for any character, which would
// also drop a table called "sqlites".
void SqliteSource::ReadSchema() {
    // A virtual table keeps its contents in tables of its own ("shadow" tables), which go with it.
    Statement s(db_,
                "SELECT m.type, m.name, coalesce(m.sql, ''), coalesce(l.type, '') FROM sqlite_schema m "
                "LEFT JOIN pragma_table_list l ON l.schema = 'main' AND l.name = m.name "
                "WHERE m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.rowid",
                name_);
    std::vector<std::pair<std::string, std::string>> tables;
    while (s.Step()) {
        std::string type = s.Column(0).text;
        std::string name = s.Column(1).text;
        std::string sql = s.Column(2).text;
        if (s.Column(3).text == "shadow") {
            continue;
        }
        // An entry of type "index" matches none of these branches: ReadIndexes reads it with its
        // table.
        if (type == "view") {
            leftOut_.push_back("представление \"" + name + "\"");
        } else if (type == "trigger") {
            leftOut_.push_back("триггер \"" + name + "\"");
        } else if (type == "table" && FoldCase(sql).rfind("create virtual", 0) == 0) {
            // The search from position 0 matches only at the very start, so the words further on
            // in a plain table's statement do not count.
            leftOut_.push_back("виртуальная таблица \"" + name + "\"");
        } else if (type == "table") {
            tables.emplace_back(name, sql);
        }
    }
    for (const auto& [name, sql] : tables) {
        tables_.push_back(ReadTable(name, sql));
        const bool withoutRowid = FoldCase(sql).find("without rowid") != std::string::npos;
        // Pushed together with the table, so that both vectors keep the same numbering. A WITHOUT
        // ROWID table has no row key to sort by and gets an empty entry.
        rowOrder_.push_back(withoutRowid ? std::string() : RowKeyName(tables_.back()));
    }
}

// Fills the columns first, because the later steps lean on them: ReadIndexes looks for the log's
// dates among them and ReadReferences turns field names into their positions.
CopyTable SqliteSource::ReadTable(const std::string& name, const std::string& sql) {
    CopyTable table;
    table.name = name;
    table.sqliteSql = sql;
    // With the computed fields (hidden 2 and 3), which the plain table_info leaves out.
    Statement s(db_, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1)", name_);
    s.BindText(1, name);
    // Pairs of place in the key and column position, since the key's order may differ from the
    // table's. For columns a, b with PRIMARY KEY (b, a) the pairs are (2, 0) and (1, 1); sorted,
    // they give primaryKey {1, 0}.
    std::vector<std::pair<std::int64_t, int>> key;
    while (s.Step()) {
        CopyColumn c;
        c.name = s.Column(0).text;
        c.type = s.Column(1).text;
        c.notNull = s.ColumnInteger(2) != 0;
        c.defaultSql = s.Column(3).text;
        c.generated = s.ColumnInteger(5) >= 2;
        if (s.ColumnInteger(4) > 0) {
            key.emplace_back(s.ColumnInteger(4), static_cast<int>(table.columns.size()));
        }
        // The values are read like those of any other column, but the expression itself is not
        // part of the description, so its loss is noted for a target that goes by that.
        if (c.generated) {
            table.beyondDescription.push_back("вычисление поля \"" + c.name + "\" таблицы \"" + name +
                                              "\" (перенесены его значения)");
        }
        table.columns.push_back(std::move(c));
    }
    std::sort(key.begin(), key.end());
    for (const auto& k : key) {
        table.primaryKey.push_back(k.second);
    }
    ReadDeclared(table);
    ReadIndexes(table);
    ReadReferences(table);
    // Counted in the same transaction as the rows are read in, so Next can hold the number of rows
    // it got against it. A table name cannot be a bound parameter, hence the quoting.
    Statement count(db_, "SELECT count(*) FROM " + QuoteName(name), name_);
    if (count.Step()) {
        table.rows = count.ColumnInteger(0);
    }
    return table;
}

// What the table's statement declares beyond the description, for a target that goes by the
// description: collations, checks, and the last number AUTOINCREMENT gave, to go on from.
void SqliteSource::ReadDeclared(CopyTable& table) {
    bool autoincrement = false;
    for (const CopyColumn& c : table.columns) {
        const char* collation = nullptr;
        int autoinc = 0;
        if (sqlite3_table_column_metadata(db_, "main", table.name.c_str(), c.name.c_str(), nullptr, &collation, nullptr,
                                          nullptr, &autoinc) == SQLITE_OK) {
            autoincrement = autoincrement || autoinc != 0;
            // BINARY is SQLite's default comparison and loses nothing when left unsaid.
            if (collation && !SameName(collation, "BINARY")) {
                table.beyondDescription.push_back("сравнение " + std::string(collation) + " поля \"" + c.name +
                                                  "\" таблицы \"" + table.name + "\"");
            }
        }
    }
    // Looks at whole word tokens rather than searching the text, so a field named "checked" does
    // not count. One note covers the table, however many checks it has.
    for (const SqlToken& token : SqlTokens(table.sqliteSql)) {
        if (token.kind == SqlToken::Word && SameName(token.text, "CHECK")) {
            table.beyondDescription.push_back("правила CHECK таблицы \"" + table.name + "\"");
            break;
        }
    }
    if (autoincrement) {
        // sqlite_sequence exists only in a database that has had an AUTOINCREMENT table, so it is
        // queried only for such a table. There is no row in it before the first insert; the
        // sequence is then 0, which SqliteTarget::Finish passes over.
        Statement s(db_, "SELECT seq FROM sqlite_sequence WHERE name = ?1", name_);
        s.BindText(1, table.name);
        table.sequence = s.Step() ? s.ColumnInteger(0) : 0;
    }
}

void SqliteSource::ReadIndexes(CopyTable& table) {
    // The log's indexes for the search by period: every copy that makes a register makes its own,
    // in place of a source's plain index of such a name. A unique one is a rule of the source's,
    // which the copy keeps (and makes no index of that name).
    std::vector<std::string> logIndexes;
    if (const std::optional<LogDates> dates = LogDatesOf(table)) {
        for (const sqlite::LogIndex& index :
             sqlite::PeriodIndexes(table.name, table.columns[static_cast<size_t>(dates->take)].name,
                                   table.columns[static_cast<size_t>(dates->put)].name)) {
            logIndexes.push_back(index.name);
        }
    }
    // An index that SQLite made for a UNIQUE constraint has no statement in the schema, so its
    // text comes out empty here.
    Statement list(db_,
                   "SELECT l.name, l.\"unique\", l.origin, l.partial, coalesce(m.sql, '') FROM pragma_index_list(?1) l "
                   "LEFT JOIN sqlite_schema m ON m.type = 'index' AND m.name = l.name ORDER BY l.seq DESC",
                   name_);
    list.BindText(1, table.name);
    while (list.Step()) {
        std::string name = list.Column(0).text;
        std::string origin = list.Column(2).text;
        if (origin == "pk") {
            continue; // the primary key is part of the table
        }
        if (list.ColumnInteger(1) == 0 && std::any_of(logIndexes.begin(), logIndexes.end(),
                                                      [&](const std::string& n) { return SameName(n, name); })) {
            continue;
        }
        CopyIndex index;
        index.unique = list.ColumnInteger(1) != 0;
        // Origin "u" marks a UNIQUE constraint. A target that runs the table's own statement gets
        // this index along with the table and must not make it again.
        index.inTable = origin == "u";
        index.sqliteSql = list.Column(4).text;
        Statement keys(db_, "SELECT cid, \"desc\", name, coll FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno",
                       name_);
        keys.BindText(1, name);
        // An index is plain if it covers all rows and has only columns as keys. An expression has
        // a negative cid: an index on lower(a) gives -2 and stops being plain.
        bool plain = list.ColumnInteger(3) == 0;
        std::string columns;
        std::string collations;
        while (keys.Step()) {
            int cid = static_cast<int>(keys.ColumnInteger(0));
            plain = plain && cid >= 0;
            index.columns.push_back(cid);
            index.descending.push_back(keys.ColumnInteger(1) != 0);
            // Gathered for the name of a constraint's index: UNIQUE (a, b) in table t gives "_a_b"
            // and so "t_a_b_unique".
            columns += "_" + keys.Column(2).text;
            if (!SameName(keys.Column(3).text, "BINARY") && collations.find(keys.Column(3).text) == std::string::npos) {
                collations += (collations.empty() ? "" : ", ") + keys.Column(3).text;
            }
        }
        if (!plain || index.columns.empty()) {
            // Only an SQLite target, which runs its statement, can make it.
            table.beyondDescription.push_back(
                std::string(list.ColumnInteger(3) != 0 ? "частичный индекс \"" : "индекс по выражению \"") + name +
                "\"");
            // Empty columns tell a target that only sqliteSql describes this index. Both lists are
            // cleared together because they run in parallel.
            index.columns.clear();
            index.descending.clear();
        } else if (!collations.empty() && !index.inTable) {
            table.beyondDescription.push_back("сравнение " + collations + " в индексе \"" + name + "\"");
        }
        // A UNIQUE constraint's own index has a name SQLite keeps for itself.
        index.name = index.inTable ? table.name + columns + "_unique" : name;
        table.indexes.push_back(std::move(index));
    }
}

// SQLite gives one row per field, and rows of one reference share an id. FOREIGN KEY (a, b)
// REFERENCES p (x, y) comes as two rows, a to x and b to y, and becomes a single CopyReference.
void SqliteSource::ReadReferences(CopyTable& table) {
    Statement s(db_,
                "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?1) "
                "ORDER BY id, seq",
                name_);
    s.BindText(1, table.name);
    // Ids start at 0, so the first row always opens a new reference and back() below has something
    // to return.
    std::int64_t current = -1;
    while (s.Step()) {
        if (s.ColumnInteger(0) != current) {
            current = s.ColumnInteger(0);
            CopyReference r;
            r.parent = s.Column(1).text;
            r.onUpdate = Action(s.Column(4).text);
            r.onDelete = Action(s.Column(5).text);
            table.references.push_back(std::move(r));
        }
        CopyReference& r = table.references.back();
        r.columns.push_back(ColumnIndex(table, s.Column(2).text));
        // No parent field is given when the declaration names only the table. parentColumns then
        // stays empty, which stands for the parent's primary key.
        if (!s.Column(3).IsNull()) {
            r.parentColumns.push_back(s.Column(3).text);
        }
    }
    // SQLite lists references in reverse order of declaration.
    std::reverse(table.references.begin(), table.references.end());
    for (const CopyReference& r : table.references) {
        CheckReferenced(table, r);
    }
}

void SqliteSource::CheckSound() {
    CheckSoundWhole(db_, name_);
}

bool SqliteSource::WritersWait() {
    Statement s(db_, "PRAGMA journal_mode", name_);
    return !(s.Step() && SameName(s.Column(0).text, "wal"));
}

// Asks SQLite whether the open file has been moved, renamed or deleted under its name. If the
// question itself fails, the answer is false.
bool SqliteSource::Replaced() {
    int moved = 0;
    return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// A reference must name its parent's key or fields the parent keeps unique: SQLite cannot check
// any other (its check fails on it), nor can a server hold it.
void SqliteSource::CheckReferenced(const CopyTable& table, const CopyReference& r) {
    // Both sides are sorted without regard to case, since the order of fields does not matter
    // here: a reference to (B, a) is met by a key on (A, b).
    std::vector<std::string> named = r.parentColumns;
    if (named.empty()) {
        return; // the parent's key
    }
    std::sort(named.begin(), named.end(),
              [](const std::string& a, const std::string& b) { return FoldCase(a) < FoldCase(b); });
    // Takes its list by value because it sorts it. The sizes are compared first, as std::equal
    // walks named by the length of columns.
    const auto same = [&](std::vector<std::string> columns) {
        std::sort(columns.begin(), columns.end(),
                  [](const std::string& a, const std::string& b) { return FoldCase(a) < FoldCase(b); });
        return columns.size() == named.size() && std::equal(columns.begin(), columns.end(), named.begin(), SameName);
    };
    std::vector<std::string> key;
    {
        Statement s(db_, "SELECT name FROM pragma_table_info(?1) WHERE pk > 0", name_);
        s.BindText(1, r.parent);
        while (s.Step()) {
            key.push_back(s.Column(0).text);
        }
    }
    if (same(key)) {
        return;
    }
    // A partial index keeps only some of the rows unique, so it cannot back a reference.
    Statement unique(db_, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" AND NOT partial", name_);
    unique.BindText(1, r.parent);
    while (unique.Step()) {
        std::vector<std::string> columns;
        // An expression has no name but still counts as an entry, so a unique index on (a,
        // lower(b)) does not pass for one on a alone.
        Statement keys(db_, "SELECT coalesce(name, '') FROM pragma_index_info(?1)", name_);
        keys.BindText(1, unique.Column(0).text);
        while (keys.Step()) {
            columns.push_back(keys.Column(0).text);
        }
        if (same(columns)) {
            return;
        }
    }
    // Also reached when the parent table does not exist, as it then has neither key nor indexes.
    // The message names the fields in their declared order, not the sorted one.
    std::string fields;
    for (const std::string& c : r.parentColumns) {
        fields += (fields.empty() ? "" : ", ") + QuoteName(c);
    }
    throw EDatabaseError("В файле \"" + name_ + "\" ссылка таблицы \"" + table.name + "\" на таблицу \"" + r.parent +
                             "\" (" + (r.parentColumns.size() == 1 ? "поле " : "поля ") + fields +
                             ") не действует: поля, на которые она ссылается, не ключ этой таблицы и не единственны "
                             "в ней. Копия не записана.",
                         EDatabaseError::Kind::Constraint);
}

// Can be called again for another table at any time; the statement before it is dropped. Columns
// are named one by one so that result column i is t.columns[i], computed fields included.
void SqliteSource::Begin(size_t table) {
    const CopyTable& t = tables_.at(table);
    std::string columns;
    for (const CopyColumn& c : t.columns) {
        columns += (columns.empty() ? "" : ", ") + QuoteName(c.name);
    }
    std::string sql = "SELECT " + columns + " FROM " + QuoteName(t.name);
    // The key's name goes in unquoted and cannot mean a column, because RowKeyName chose one that
    // the table does not use.
    if (!rowOrder_[table].empty()) {
        sql += " ORDER BY " + rowOrder_[table];
    }
    sqlite3_stmt* stmt = nullptr;
    rows_.reset();
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    rows_.reset(stmt);
    if (rc != SQLITE_OK) {
        throw EDatabaseError(EngineMessage(db_, rc, name_));
    }
    row_.assign(t.columns.size(), CopyValue());
    table_ = table;
    read_ = 0;
}

// Returns the same row_ each time, overwritten by the next call. Text and blob values only point
// into SQLite's memory, which lasts until the next step or until the statement goes, so a caller
// must use or copy them before that.
const CopyRow* SqliteSource::Next() {
    sqlite3_stmt* s = rows_.get();
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
        const CopyTable& t = tables_[table_];
        // Fewer or more rows than were counted in the same transaction means that the file
        // contradicts itself, for example an index and its table. A negative count turns the
        // comparison off.
        if (t.rows >= 0 && read_ != t.rows) {
            throw EDatabaseError("Файл \"" + name_ + "\" повреждён: из таблицы \"" + t.name + "\" прочитано " +
                                     std::to_string(read_) + " строк, а в ней их " + std::to_string(t.rows) + ".",
                                 EDatabaseError::Kind::Damaged);
        }
        return nullptr;
    }
    if (rc != SQLITE_ROW) {
        throw EDatabaseError(EngineMessage(db_, rc, name_));
    }
    ++read_;
    for (size_t i = 0; i < row_.size(); ++i) {
        int at = static_cast<int>(i);
        CopyValue& v = row_[i];
        // SQLite keeps a type with every value, not with the column, so one column may change kind
        // from row to row. Only the member for the current kind is set; the others may still hold
        // an earlier row's data, so readers must go by kind.
        switch (sqlite3_column_type(s, at)) {
        case SQLITE_INTEGER:
            v.kind = CopyValue::Integer;
            v.integer = sqlite3_column_int64(s, at);
            break;
        case SQLITE_FLOAT:
            v.kind = CopyValue::Real;
            v.real = sqlite3_column_double(s, at);
            break;
        case SQLITE_TEXT:
            v.kind = CopyValue::Text;
            v.bytes = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, at)),
                                       static_cast<size_t>(sqlite3_column_bytes(s, at)));
            break;
        case SQLITE_BLOB: {
            v.kind = CopyValue::Blob;
            // A blob of zero length comes as a null pointer. With size 0 the view is still valid,
            // and the kind keeps it apart from NULL.
            const void* blob = sqlite3_column_blob(s, at);
            v.bytes =
                std::string_view(static_cast<const char*>(blob), static_cast<size_t>(sqlite3_column_bytes(s, at)));
            break;
        }
        default:
            v.kind = CopyValue::Null;
            break;
        }
    }
    return &row_;
}

} // namespace arsenal::data
