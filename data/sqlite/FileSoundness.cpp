#include "data/sqlite/FileSoundness.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/sqlite/Sqlite.h"

#include <sys/stat.h>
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

// The pages a file's header counts must all be in it. In WAL mode the newer pages may be in the
// write-ahead log instead, so a log with anything in it ends the check.
void CheckLength(sqlite3* db, const std::string& shown) {
    const char* file = sqlite3_db_filename(db, "main");
    const long long size = SizeOf(file);
    if (size < 0 || SizeOf(sqlite3_filename_wal(file)) > 0) {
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

// Runs `pragma` (quick_check or integrity_check) over the whole file; when it finds damage, the
// table it is in is looked for through the same check of each table, with its indexes.
void Check(sqlite3* db, const std::string& pragma, const std::string& shown) {
    try {
        if (Passes(db, pragma + "(1)", shown)) {
            return;
        }
    } catch (const EDatabaseError& e) {
        if (e.GetKind() != EDatabaseError::Kind::Damaged) {
            throw;
        }
    }
    std::vector<std::string> tables;
    {
        Statement s(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid", shown);
        while (s.Step()) {
            tables.push_back(s.Column(0).text);
        }
    }
    for (const std::string& table : tables) {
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

} // namespace

void CheckSoundAtOpen(sqlite3* db, const std::string& shown) {
    CheckLength(db, shown);
    if (Pragma(db, "page_count", shown) <= kCheckedAtOpenPages) {
        Check(db, "quick_check", shown);
    }
}

void CheckSoundWhole(sqlite3* db, const std::string& shown) {
    CheckLength(db, shown);
    Check(db, "integrity_check", shown);
}

} // namespace arsenal::data
