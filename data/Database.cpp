/*
 * Opens a database file by its content and answers questions about its tables. Open reads the
 * header, picks SQLite or Access by it, and returns an object whose connection is configured and
 * already holds readable data. An Access file is imported into an in-memory SQLite database, so
 * ResolveTable and TableFields query both kinds in the same way. A caller passes a name through
 * ResolveTable first and gives the stored name to TableFields.
 */
#include "data/Database.h"

#include "data/DatabaseError.h"
#include "data/ValueFormat.h"
#include "data/access/AccessSource.h"
#include "data/access/MdbReaderProcess.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arsenal::data {

namespace {

// Fifteen characters and the closing zero byte make up the 16 bytes that IsSqlite compares.
constexpr char kSqliteMagic[] = "SQLite format 3";

// The size is the whole file's length as stat reports it, while bytes holds at most the first 100.
struct Header {
    std::string bytes;
    off_t size = 0;
    mode_t mode = 0;
};

Header ReadHeader(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            throw EDatabaseError("Файл \"" + path + "\" не найден.");
        }
        throw EDatabaseError("Файл \"" + path + "\" недоступен: " + std::strerror(errno) + ".");
    }
    // The type is checked before open, since opening a FIFO for reading would block until a writer
    // appears.
    if (S_ISDIR(st.st_mode)) {
        throw EDatabaseError("\"" + path + "\" — это папка, а не файл базы данных.");
    }
    if (!S_ISREG(st.st_mode)) {
        throw EDatabaseError("\"" + path + "\" — не обычный файл, а не файл базы данных.");
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw EDatabaseError("Файл \"" + path + "\" не удаётся прочитать: " + std::strerror(errno) + ".");
    }
    Header h;
    h.size = st.st_size;
    h.mode = st.st_mode;
    char buf[100];
    ssize_t n = ::read(fd, buf, sizeof buf);
    // Saved at once because close may overwrite errno before the message is built.
    int readErrno = errno;
    ::close(fd);
    if (n < 0) {
        throw EDatabaseError("Файл \"" + path + "\" не удаётся прочитать: " + std::strerror(readErrno) + ".");
    }
    // A short file gives fewer than 100 bytes and an empty one none, so IsSqlite checks the length
    // before it compares.
    h.bytes.assign(buf, static_cast<size_t>(n));
    return h;
}

bool IsSqlite(const Header& h) {
    return h.bytes.size() >= 16 && std::memcmp(h.bytes.data(), kSqliteMagic, 16) == 0;
}

bool IsAccess(const Header& h) {
    return IsAccessHeader(h.bytes);
}

// True when the needle (second argument) occurs in the text, ignoring case for Latin and
// Cyrillic letters. Used by the name filter; SQLite's LIKE folds only ASCII.
void ContainsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const unsigned char* needle = sqlite3_value_text(argv[1]);
    // A NULL or empty needle matches every row, even one whose text is NULL, so it has to be
    // tested before the text.
    if (!needle || !*needle) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const unsigned char* text = sqlite3_value_text(argv[0]);
    if (!text) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    std::string h = FoldCase(reinterpret_cast<const char*>(text));
    std::string n = FoldCase(reinterpret_cast<const char*>(needle));
    sqlite3_result_int(ctx, h.find(n) != std::string::npos ? 1 : 0);
}

void Exec(sqlite3* db, const char* sql, const std::string& path) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        throw EDatabaseError(EngineMessage(db, rc, path));
    }
}

} // namespace

std::shared_ptr<Database> Database::Open(const std::string& path) {
    if (path.empty()) {
        throw EDatabaseError("Не указан файл базы данных.");
    }
    Header h = ReadHeader(path);
    std::shared_ptr<Database> d(new Database());
    // Set before Configure, which passes path_ on for its error messages.
    d->path_ = path;
    sqlite3* raw = nullptr;
    if (IsSqlite(h)) {
        if (h.size < 512) {
            throw EDatabaseError("Файл \"" + path + "\" слишком короткий (" + std::to_string(h.size) +
                                 " байт): база данных SQLite в нём повреждена.");
        }
        // A file without write permission stays read-only even for a user the system would let write.
        bool writable = ::access(path.c_str(), W_OK) == 0 && (h.mode & 0222) != 0;
        // Neither set of flags has SQLITE_OPEN_CREATE: if the file vanishes after its header was
        // read, opening fails instead of making a new one.
        int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        // A relative name is anchored, so that a file called ":memory:" or "file:..." stays a file.
        std::string name = path[0] == '/' ? path : "./" + path;
        int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        // SQLite can hand back a handle even when opening fails. The object takes it before the
        // check, so the handle is not lost when the exception leaves, and the message can still be
        // read from it.
        d->db_.reset(raw);
        if (rc != SQLITE_OK) {
            throw EDatabaseError(EngineMessage(raw, rc, path));
        }
        if (!writable) {
            d->readOnlyReason_ = "Файл \"" + path + "\" доступен только для чтения: изменять его строки нельзя.";
        }
        d->kind_ = Kind::Sqlite;
        d->Configure();
        // Reads the schema now, so that a damaged or locked file fails here and names itself.
        Exec(d->Handle(), "SELECT count(*) FROM sqlite_schema", path);
        return d;
    }
    if (IsAccess(h)) {
        if (h.size < 4096) {
            throw EDatabaseError("Файл \"" + path + "\" слишком короткий (" + std::to_string(h.size) +
                                 " байт): база данных Access в нём повреждена.");
        }
        int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        d->db_.reset(raw);
        if (rc != SQLITE_OK) {
            throw EDatabaseError(EngineMessage(raw, rc, path));
        }
        d->kind_ = Kind::Access;
        d->readOnlyReason_ =
            "База данных Access \"" + path + "\" открыта только для чтения: изменять её строки нельзя.";
        // Comes before the import, so the tables are filled on a connection that already has its
        // settings.
        d->Configure();
        ImportAccessFileIsolated(path, d->Handle());
        return d;
    }
    // Only content that matched neither format gets here: a 40-byte text file is reported as too
    // short, a 5000-byte one as not a database.
    if (h.size < 100) {
        throw EDatabaseError("Файл \"" + path + "\" слишком короткий (" + std::to_string(h.size) +
                             " байт): это не база данных.");
    }
    throw EDatabaseError("Файл \"" + path + "\" не является базой данных (ни SQLite, ни Access).");
}

// Needed for each new connection, because the timeout, the foreign key setting and the registered
// function belong to the connection and are not stored in the file. A statement that meets a lock
// keeps retrying for up to 3000 ms, and that includes the schema read in Open.
void Database::Configure() {
    sqlite3_busy_timeout(Handle(), 3000);
    sqlite3_extended_result_codes(Handle(), 1);
    Exec(Handle(), "PRAGMA foreign_keys = ON", path_);
    // SQLite enforces the argument count of 2 given here, which is why ContainsFunction reads
    // argv[0] and argv[1] without checking how many there are.
    int rc = sqlite3_create_function(Handle(), "arsenal_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                     ContainsFunction, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw EDatabaseError(EngineMessage(Handle(), rc, path_));
    }
}

// An exact match wins wherever it stands; otherwise the earliest table that differs only by case
// is taken. With tables "Склад" and "СКЛАД", asking for "СКЛАД" gives the second, and asking for
// "склад" gives the first.
std::string Database::ResolveTable(const std::string& name) const {
    Statement s(Handle(), "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid", path_);
    std::string folded;
    while (s.Step()) {
        std::string stored = s.Column(0).text;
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
    throw EDatabaseError("В базе данных \"" + path_ + "\" нет таблицы \"" + name + "\".");
}

std::vector<FieldDef> Database::TableFields(const std::string& table, int* rowidColumn) const {
    Statement s(Handle(), "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", path_);
    s.BindText(1, table);
    std::vector<FieldDef> fields;
    std::vector<int> pk;
    std::vector<std::string> types;
    while (s.Step()) {
        FieldDef def = FieldDefFromDeclaredType(s.Column(0).text, s.Column(1).text);
        def.required = s.ColumnInteger(2) != 0;
        fields.push_back(def);
        pk.push_back(static_cast<int>(s.ColumnInteger(3)));
        std::string type = s.Column(1).text;
        // Declared types keep the case they were written in, so they are raised to capitals for
        // the test below: "integer" passes, "INT" does not.
        for (char& c : type) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        types.push_back(type);
    }
    // For id INTEGER PRIMARY KEY and name TEXT the pk values are 1 and 0, so pkCount is 1 and
    // alias becomes 0. A key of two columns makes pkCount 2 and alias -1. With no key pkIndex
    // stays -1, and the test of pkCount keeps it from being used as an index.
    int pkCount = 0;
    int pkIndex = -1;
    for (size_t i = 0; i < pk.size(); ++i) {
        if (pk[i] > 0) {
            ++pkCount;
            pkIndex = static_cast<int>(i);
        }
    }
    // Only a lone column declared exactly INTEGER PRIMARY KEY is the row key itself.
    int alias = pkCount == 1 && types[static_cast<size_t>(pkIndex)] == "INTEGER" ? pkIndex : -1;
    if (alias >= 0) {
        fields[static_cast<size_t>(alias)].required = false; // the engine numbers a new row itself
    }
    if (rowidColumn) {
        *rowidColumn = alias;
    }
    return fields;
}

} // namespace arsenal::data
