// The SQLite engine's sentences for its failures, chosen by SQLite's codes and the system's error
// number, never by SQLite's English text.

#include "data/Messages.h"
#include "data/sqlite/Sqlite.h"

namespace arsenal::data {

namespace {

using messages::Quoted;

// A slash at position 0 has its own case, as the part before it is empty: "/a.db" gives "/",
// "/data/a.db" gives "/data", and "a.db" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The system's reason behind the failure, when SQLite kept one.
std::string SystemReasonOr(sqlite3* db, const std::string& otherwise) {
    // No handle and an error number of 0 both lead to the caller's wording.
    const int error = db ? sqlite3_system_errno(db) : 0;
    return error ? messages::SystemReason(error) : otherwise;
}

std::string ReadOnlyMessage(int rc, const std::string& path) {
    const std::string notSaved = "Изменения в файле " + Quoted(path) + " не сохранены: ";
    switch (rc) {
    case SQLITE_READONLY_DIRECTORY:
        // SQLite writes through a journal it creates beside the file; the folder refuses it.
        return notSaved + "в папку " + Quoted(FolderOf(path)) +
               " нельзя записать, а SQLite нужно создать в ней рядом с файлом его журнал изменений.";
    case SQLITE_READONLY_DBMOVED:
        return notSaved +
               "файл переименован, перемещён или удалён после подключения к нему. Подключитесь к базе данных заново.";
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
        // Met as the file is first read: a writer stopped mid-change left its journal beside it.
        return "Файл " + Quoted(path) +
               " не удаётся прочитать: в нём осталось незавершённое изменение (запись в него прервалась), а "
               "отменить его без права записи в файл нельзя.";
    default:
        return "Файл " + Quoted(path) + " открыт только для чтения: изменения не сохранены.";
    }
}

// The code chooses between reading and writing; syncing and truncating count as writing, and other
// codes, such as a failed lock, keep the wording that covers both.
std::string IoMessage(sqlite3* db, int rc, const std::string& path) {
    std::string what = "Ошибка чтения или записи файла ";
    switch (rc) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
        what = "Ошибка чтения файла ";
        break;
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
        what = "Ошибка записи файла ";
        break;
    default:
        break;
    }
    return what + Quoted(path) + ": " + SystemReasonOr(db, "ошибка ввода-вывода на диске") + ".";
}

} // namespace

// The low byte chooses the family, and the whole code goes on to the helpers that tell its members
// apart. The families are not those of KindOf: SQLITE_PERM shares a sentence with SQLITE_AUTH
// here, but its kind is ReadOnly there.
std::string EngineMessage(sqlite3* db, int rc, const std::string& path) {
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "Файл " + Quoted(path) + " занят другой программой: дождитесь, пока она закончит, и повторите.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "Файл " + Quoted(path) + " повреждён: SQLite не может прочитать его как базу данных.";
    case SQLITE_READONLY:
        return ReadOnlyMessage(rc, path);
    case SQLITE_CANTOPEN:
        return "Файл " + Quoted(path) + " не удаётся открыть: " + SystemReasonOr(db, "SQLite не может его открыть") +
               ".";
    case SQLITE_FULL:
        return "Нет места на диске для файла " + Quoted(path) + ".";
    case SQLITE_IOERR:
        return IoMessage(db, rc, path);
    case SQLITE_NOMEM:
        return "Не хватает памяти для работы с файлом " + Quoted(path) + ".";
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "Нет прав на это действие с файлом " + Quoted(path) + ".";
    case SQLITE_TOOBIG:
        return "Значение слишком велико для базы данных " + Quoted(path) + ".";
    case SQLITE_CONSTRAINT:
        // Needs the extended code, 19 | (7 << 8) = 1811; a plain 19 gets the general sentence. The
        // text is the handle's latest message, so no other call may come between the failure and
        // this one.
        if (rc == SQLITE_CONSTRAINT_TRIGGER && db) {
            // RAISE in a trigger: the sentence is the table author's own.
            return "Изменение отклонено правилом базы данных " + Quoted(path) + ": " + sqlite3_errmsg(db);
        }
        return "Изменение отклонено правилами таблицы в базе данных " + Quoted(path) + ".";
    default:
        return "Ошибка базы данных " + Quoted(path) + " (код SQLite " + std::to_string(rc) + ").";
    }
}

} // namespace arsenal::data
