#include "data/sqlite/FileSoundness.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/sqlite/Sqlite.h"

#include <cstdint>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace arsenal::data {

namespace {

using messages::Quoted;

[[noreturn]] void Damaged(const std::string& shown, const std::string& what) {
    throw EDatabaseError("Файл " + Quoted(shown) + " повреждён: " + what + ".", EDatabaseError::Kind::Damaged,
                         SQLITE_CORRUPT, SQLITE_CORRUPT);
}

std::int64_t Pragma(sqlite3* db, const char* name, const std::string& shown) {
    Statement s(db, std::string("PRAGMA ") + name, shown);
    return s.Step() ? s.ColumnInteger(0) : 0;
}

long long SizeOf(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The file the connection has open, which its name may no longer name (another put in its place);
// read through it rather than a descriptor of one's own, whose closing would let go of every lock
// the program's connections hold on the file (POSIX locks being the process's). Null when none.
sqlite3_file* ConnectionFile(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) {
        return nullptr;
    }
    return file;
}

// The pages a file's header counts must all be in it. In WAL mode the newer pages may be in the
// write-ahead log instead, so a log with anything in it ends the check.
void CheckLength(sqlite3* db, const std::string& shown) {
    sqlite3_file* opened = ConnectionFile(db);
    sqlite3_int64 size = 0;
    if (!opened || opened->pMethods->xFileSize(opened, &size) != SQLITE_OK ||
        SizeOf(sqlite3_filename_wal(sqlite3_db_filename(db, "main"))) > 0) {
        return;
    }
    const long long expected = Pragma(db, "page_count", shown) * Pragma(db, "page_size", shown);
    if (size < expected) {
        Damaged(shown, "он обрезан (в нём " + std::to_string(size) + " байт, а по его заголовку должно быть " +
                           std::to_string(expected) + ")");
    }
}

// "ok", or the first thing the check found; a file too damaged for the check itself fails it.
bool Passes(sqlite3* db, const std::string& pragma, const std::string& shown) {
    Statement s(db, "PRAGMA " + pragma, shown);
    return s.Step() && s.Column(0).text == "ok";
}

// The first row of `table` that passes `condition`, counted from 1 in the order of its row key;
// 0 when none does (a table without a row key: 1 when some row does).
std::int64_t FirstRowWhere(sqlite3* db, const std::string& table, const std::string& condition,
                           const std::string& shown) {
    const std::string quoted = QuoteName(table);
    Statement keyed(db, "SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1", shown);
    keyed.BindText(1, table);
    const bool withoutRowid = keyed.Step() && keyed.ColumnInteger(0) != 0;
    Statement s(db,
                withoutRowid ? "SELECT count(*) > 0 FROM (SELECT 1 FROM " + quoted + " WHERE " + condition + " LIMIT 1)"
                             : "SELECT count(*) FROM " + quoted + " WHERE rowid <= (SELECT rowid FROM " + quoted +
                                   " WHERE " + condition + " ORDER BY rowid LIMIT 1)",
                shown);
    return s.Step() ? s.ColumnInteger(0) : 0;
}

// A rule of the table's own its stored rows break, which SQLite's check also reports: a required
// field left empty (made required after the rows were stored), a check the rows were let past.
void CheckOwnRules(sqlite3* db, const std::string& table, const std::string& sql, const std::string& shown) {
    std::vector<std::string> required;
    {
        Statement s(db, "SELECT name FROM pragma_table_info(?1) WHERE \"notnull\"", shown);
        s.BindText(1, table);
        while (s.Step()) {
            required.push_back(s.Column(0).text);
        }
    }
    for (const std::string& column : required) {
        // Not "IS NULL", which SQLite takes to be false for a required field without looking.
        if (const std::int64_t row = FirstRowWhere(db, table, "typeof(" + QuoteName(column) + ") = 'null'", shown)) {
            throw EDatabaseError(
                messages::RuleBrokenByFile(shown, table, row, "поле " + Quoted(column) + " обязательно, а оно пусто"),
                EDatabaseError::Kind::Constraint);
        }
    }
    for (const std::string& check : CheckExpressions(sql)) {
        if (const std::int64_t row = FirstRowWhere(db, table, "NOT " + check, shown)) {
            throw EDatabaseError(messages::RuleBrokenByFile(shown, table, row, "условие " + check + " не выполняется"),
                                 EDatabaseError::Kind::Constraint);
        }
    }
}

// Runs `pragma` (quick_check or integrity_check) over the whole file; when it finds something, a
// rule of a table's own its rows break is looked for, else the table the damage is in, through
// the same check of each table with its indexes.
void Check(sqlite3* db, const std::string& pragma, const std::string& shown, bool rulesToo) {
    try {
        if (Passes(db, pragma + "(1)", shown)) {
            return;
        }
    } catch (const EDatabaseError& e) {
        if (e.GetKind() != EDatabaseError::Kind::Damaged) {
            throw;
        }
    }
    std::vector<std::pair<std::string, std::string>> tables;
    {
        Statement s(db, "SELECT name, coalesce(sql, '') FROM sqlite_schema WHERE type = 'table' ORDER BY rowid", shown);
        while (s.Step()) {
            tables.emplace_back(s.Column(0).text, s.Column(1).text);
        }
    }
    for (const auto& [table, sql] : tables) {
        try {
            CheckOwnRules(db, table, sql, shown);
        } catch (const EDatabaseError& e) {
            if (e.GetKind() == EDatabaseError::Kind::Constraint && !rulesToo) {
                return; // such rows are shown, to be mended; a post of one is refused by name
            }
            if (e.GetKind() != EDatabaseError::Kind::Damaged) {
                throw;
            }
        }
    }
    for (const auto& [table, sql] : tables) {
        bool sound = false;
        try {
            sound = Passes(db, "integrity_check(" + QuoteName(table) + ")", shown);
        } catch (const EDatabaseError& e) {
            if (e.GetKind() != EDatabaseError::Kind::Damaged) {
                throw;
            }
        }
        if (!sound) {
            Damaged(shown, "проверка SQLite нашла ошибки в таблице " + Quoted(table));
        }
    }
    Damaged(shown, "проверка SQLite нашла в нём ошибки");
}

// The count of rows a statement gives, or -1 when it cannot be made (an index on a collation or
// function of another program's, which a read through it would name).
std::int64_t CountOrNone(sqlite3* db, const std::string& sql, const std::string& shown) {
    std::unique_ptr<Statement> s;
    try {
        s = std::make_unique<Statement>(db, sql, shown);
    } catch (const EDatabaseError& e) {
        if (e.GetKind() == EDatabaseError::Kind::Damaged) {
            throw;
        }
        return -1;
    }
    return s->Step() ? s->ColumnInteger(0) : 0;
}

// A read transaction for what follows, unless one is open already. Ended by COMMIT, which, unlike
// a rollback, leaves the connection's unfinished reads of the rows reading on.
class OneMoment {
public:
    OneMoment(sqlite3* db, const std::string& shown) : db_(sqlite3_get_autocommit(db) ? db : nullptr) {
        if (db_) {
            Execute(db_, "BEGIN", shown);
        }
    }
    ~OneMoment() {
        if (db_) {
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    OneMoment(const OneMoment&) = delete;
    OneMoment& operator=(const OneMoment&) = delete;

private:
    sqlite3* db_;
};

} // namespace

void CheckSchemaFormat(sqlite3* db, const std::string& shown) {
    sqlite3_file* file = ConnectionFile(db);
    if (!file) {
        return;
    }
    unsigned char bytes[4] = {};
    if (file->pMethods->xRead(file, bytes, sizeof bytes, 44) != SQLITE_OK) {
        return; // too short for SQLite, which says so
    }
    const std::uint32_t format =
        (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    if (format > 4) {
        throw EDatabaseError("Файл " + Quoted(shown) +
                                 " повреждён или записан более новой версией SQLite: в его заголовке формат схемы " +
                                 std::to_string(format) + ", а SQLite знает форматы с 1 по 4.",
                             EDatabaseError::Kind::Damaged, SQLITE_CORRUPT, SQLITE_CORRUPT);
    }
}

void CheckIndexCounts(sqlite3* db, const std::string& table, const std::string& shown) {
    const std::string quoted = QuoteName(table);
    std::vector<std::string> indexes;
    {
        // A table without a row key is its primary key's index: that one is not counted apart.
        Statement s(db,
                    "SELECT l.name FROM pragma_index_list(?1) l WHERE NOT l.partial AND NOT (l.origin = 'pk' AND "
                    "(SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1))",
                    shown);
        s.BindText(1, table);
        while (s.Step()) {
            indexes.push_back(s.Column(0).text);
        }
    }
    if (indexes.empty()) {
        return;
    }
    // One moment of the file for all the counts: another program's commit between two of them
    // is no damage.
    OneMoment moment(db, shown);
    const std::int64_t rows = CountOrNone(db, "SELECT count(*) FROM " + quoted + " NOT INDEXED", shown);
    for (const std::string& index : indexes) {
        const std::int64_t entries =
            CountOrNone(db, "SELECT count(*) FROM " + quoted + " INDEXED BY " + QuoteName(index), shown);
        if (rows >= 0 && entries >= 0 && entries != rows) {
            Damaged(shown, "в таблице " + Quoted(table) + " " + std::to_string(rows) + " строк, а её индекс " +
                               Quoted(index) + " насчитывает " + std::to_string(entries));
        }
    }
}

void CheckSoundAtOpen(sqlite3* db, const std::string& shown) {
    CheckLength(db, shown);
    const std::int64_t pages = Pragma(db, "page_count", shown);
    if (pages <= kWholeCheckAtOpenPages) {
        Check(db, "integrity_check", shown, false);
    } else if (pages <= kCheckedAtOpenPages) {
        Check(db, "quick_check", shown, false);
        Statement tables(db, "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'", shown);
        while (tables.Step()) {
            CheckIndexCounts(db, tables.Column(0).text, shown);
        }
    }
}

void CheckSoundWhole(sqlite3* db, const std::string& shown) {
    CheckLength(db, shown);
    Check(db, "integrity_check", shown, true);
}

} // namespace arsenal::data
