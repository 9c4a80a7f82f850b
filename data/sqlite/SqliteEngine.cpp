/*
 * Pairs a test of a file's header with the function that opens such a file, for SQLite and for
 * Access. The tests look only at the header bytes already read; the open functions then refuse a
 * file too short for its format before a connection is made.
 */
#include "data/sqlite/SqliteEngine.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/access/AccessSource.h"
#include "data/sqlite/SqliteConnection.h"

#include <cstring>

namespace arsenal::data::sqlite {

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";

[[noreturn]] void TooShort(const std::string& path, off_t size, const std::string& what) {
    throw EDatabaseError(messages::FileTooShort(path, static_cast<long long>(size), what),
                         EDatabaseError::Kind::Damaged);
}

bool IsSqlite(const FileHeader& h) {
    // Sixteen bytes are compared: the 15 characters of the text and its closing zero, which is
    // part of the file format.
    return h.bytes.size() >= 16 && std::memcmp(h.bytes.data(), kSqliteMagic, 16) == 0;
}

std::shared_ptr<Connection> OpenSqlite(const std::string& path, const FileHeader& h, const ConnectPrompts&) {
    // 512 bytes is SQLite's smallest page, so a shorter file cannot hold even its first page.
    if (h.size < 512) {
        TooShort(path, h.size, "база данных SQLite в нём повреждена");
    }
    // A file without write permission stays read-only even for a user the system would let write.
    return SqliteConnection::OpenFile(path, MayWrite(path, h.mode));
}

bool IsAccess(const FileHeader& h) {
    return IsAccessHeader(h.bytes);
}

std::shared_ptr<Connection> OpenAccess(const std::string& path, const FileHeader& h, const ConnectPrompts&) {
    if (h.size < 4096) {
        TooShort(path, h.size, "база данных Access в нём повреждена");
    }
    return SqliteConnection::OpenAccessCopy(path);
}

} // namespace

EngineEntry SqliteFileEngine() {
    return {IsSqlite, OpenSqlite, nullptr};
}

EngineEntry AccessFileEngine() {
    return {IsAccess, OpenAccess, nullptr};
}

} // namespace arsenal::data::sqlite
