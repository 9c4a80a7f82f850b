#include "data/Engine.h"

#include "data/DatabaseError.h"
#include "data/FileHeader.h"
#include "data/Messages.h"
#include "data/access/AccessSource.h"
#include "data/pg/LinkState.h"
#include "data/pg/PgDatabase.h"
#include "data/pg/PgLink.h"
#include "data/sqlite/SqliteConnection.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arsenal::data {

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";

bool IsSqlite(const FileHeader& h) {
    return h.bytes.size() >= 16 && std::memcmp(h.bytes.data(), kSqliteMagic, 16) == 0;
}

bool IsAccess(const FileHeader& h) {
    return IsAccessHeader(h.bytes);
}

[[noreturn]] void TooShort(const std::string& path, off_t size, const std::string& what) {
    throw EDatabaseError(messages::FileTooShort(path, static_cast<long long>(size), what),
                         EDatabaseError::Kind::Damaged);
}

ConnectPrompts& Prompts() {
    static ConnectPrompts prompts;
    return prompts;
}

} // namespace

std::shared_ptr<Connection> OpenConnection(const std::string& path, const ConnectPrompts& prompts) {
    if (path.empty()) {
        throw EDatabaseError(messages::NoFileNamed(), EDatabaseError::Kind::Missing);
    }
    FileHeader h = ReadFileHeader(path);
    if (!pg::LooksLikePgLink(h.bytes)) {
        // Moving from the server to a file: what no dataset uses of the server goes, and its
        // password with it.
        pg::LinkState::LetUnusedGo();
    }
    if (IsSqlite(h)) {
        if (h.size < 512) {
            TooShort(path, h.size, "база данных SQLite в нём повреждена");
        }
        // A file without write permission stays read-only even for a user the system would let write.
        const bool writable = MayWrite(path, h.mode);
        return sqlite::SqliteConnection::OpenFile(path, writable);
    }
    if (IsAccess(h)) {
        if (h.size < 4096) {
            TooShort(path, h.size, "база данных Access в нём повреждена");
        }
        return sqlite::SqliteConnection::OpenAccessCopy(path);
    }
    if (pg::LooksLikePgLink(h.bytes)) {
        return pg::PgDatabase::Open(path, prompts);
    }
    if (h.size < 100) {
        TooShort(path, h.size, "это не база данных");
    }
    throw EDatabaseError(messages::NotADatabase(path));
}

void SetConnectPrompts(ConnectPrompts prompts) {
    Prompts() = std::move(prompts);
}

const ConnectPrompts& CurrentConnectPrompts() {
    return Prompts();
}

} // namespace arsenal::data
