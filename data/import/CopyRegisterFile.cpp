/*
 * Tells a register's kind from its first bytes and sends the copy down one of two paths. An Access
 * file goes whole to CopyAccessFileIsolated; an SQLite file is opened here, paired with a new
 * target file and handed to CopyCheckedSqlite. The kind is settled before a target is made, so a
 * file of neither kind throws with nothing created.
 */
#include "data/import/CopyRegisterFile.h"

#include "data/DatabaseError.h"
#include "data/FileHeader.h"
#include "data/access/AccessSource.h"
#include "data/access/MdbReaderProcess.h"
#include "data/import/CheckedCopy.h"
#include "data/import/SqliteRegister.h"

#include <cstring>

namespace arsenal::data {

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";

} // namespace

RegisterFileKind RegisterFileKindOf(const std::string& path) {
    const std::string header = ReadFileHeader(path).bytes;
    if (IsAccessHeader(header)) {
        return RegisterFileKind::Access;
    }
    // The magic text has 15 characters; the array's own terminator is the sixteenth byte compared.
    // The size test keeps memcmp inside a short or empty header.
    if (header.size() < 16 || std::memcmp(header.data(), kSqliteMagic, 16) != 0) {
        throw EDatabaseError("Файл \"" + path + "\" не является базой данных (ни SQLite, ни Access).");
    }
    return RegisterFileKind::Sqlite;
}

bool IsRegisterCopy(const std::string& path) {
    try {
        return RegisterFileKindOf(path) == RegisterFileKind::Sqlite;
    } catch (const EDatabaseError&) {
        return false;
    }
}

CopySummary CopyRegisterFile(const std::string& source, const std::string& target, const CopyProgress& progress,
                             std::vector<std::string>* leftOut) {
    if (RegisterFileKindOf(source) == RegisterFileKind::Access) {
        return CopyAccessFileIsolated(source, target, progress, leftOut);
    }
    std::unique_ptr<SqliteSource> from = SqliteSource::Open(source);
    std::unique_ptr<SqliteTarget> to = SqliteTarget::NewFile(target);
    CopySummary summary = CopyCheckedSqlite(*from, source, *to, progress);
    // Filled only after the copy has succeeded: on this path a throw leaves the caller's list
    // untouched.
    if (leftOut) {
        *leftOut = from->LeftOut();
    }
    return summary;
}

std::vector<std::string> RegisterFileLeftOut(const std::string& source) {
    if (RegisterFileKindOf(source) == RegisterFileKind::Access) {
        return AccessFileLeftOut(source);
    }
    return SqliteSource::Open(source)->LeftOut();
}

} // namespace arsenal::data
