/*
 * Decides whether a database that SQLite failed to open can still be read as an immutable one, and
 * builds the URI for that. ReadOnlyWalName narrows the failure step by step: the error code, the
 * absent -shm file, the WAL mark in the header, then the size of the log. An empty answer leaves
 * the caller with its first error.
 */
#include "data/sqlite/ReadOnlyWal.h"

#include "data/DatabaseError.h"
#include "data/FileHeader.h"
#include "data/Messages.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace arsenal::data {

namespace {

constexpr size_t kWriteVersion = 18; // 2 in both this byte and the next: WAL mode
constexpr size_t kReadVersion = 19;

long long SizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The path as an SQLite URI's path: every byte but the plainest ones escaped.
std::string UriPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // "a b?.db" becomes "a%20b%3F.db"; a bare ? would start the URI's parameters.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
            c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

} // namespace

std::string ReadOnlyWalName(int rc, const std::string& path, const std::string& shown) {
    // The low byte is the primary code, so the extended forms of SQLITE_CANTOPEN pass too.
    if ((rc & 0xFF) != SQLITE_CANTOPEN || SizeOf(path + "-shm") >= 0) {
        return {};
    }
    std::string header;
    try {
        header = ReadFileHeader(path).bytes;
    } catch (const EDatabaseError&) {
        return {};
    }
    if (header.size() <= kReadVersion || header[kWriteVersion] != 2 || header[kReadVersion] != 2) {
        return {};
    }
    // An immutable open ignores the log, so it is allowed only when the log is missing (-1) or
    // empty (0); otherwise the rows shown would lack the changes waiting there.
    if (SizeOf(path + "-wal") > 0) {
        throw EDatabaseError("Файл " + messages::Quoted(shown) + " не удаётся прочитать: изменения в его журнале " +
                                 messages::Quoted(shown + "-wal") + " SQLite читает, только создав рядом с ним файл " +
                                 messages::Quoted(shown + "-shm") + ", а в папку " + messages::Quoted(Folder(shown)) +
                                 " записать нельзя.",
                             EDatabaseError::Kind::ReadOnly, SQLITE_CANTOPEN, rc);
    }
    const std::string absolute = !path.empty() && path[0] == '/' ? path : "./" + path;
    return "file:" + UriPath(absolute) + "?immutable=1";
}

} // namespace arsenal::data
