#include "data/import/CopyRegisterFile.h"

#include "data/DatabaseError.h"
#include "data/access/AccessSource.h"
#include "data/access/MdbReaderProcess.h"
#include "data/import/SqliteRegister.h"

#include <cstring>
#include <fstream>

namespace arsenal::data {

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";

std::string Header(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw EDatabaseError("Файл \"" + path + "\" не найден или не читается.");
    }
    std::string bytes(100, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

} // namespace

CopySummary CopyRegisterFile(const std::string& source, const std::string& target, const CopyProgress& progress,
                             std::vector<std::string>* leftOut) {
    const std::string header = Header(source);
    if (IsAccessHeader(header)) {
        return CopyAccessFileIsolated(source, target, progress);
    }
    if (header.size() < 16 || std::memcmp(header.data(), kSqliteMagic, 16) != 0) {
        throw EDatabaseError("Файл \"" + source + "\" не является базой данных (ни SQLite, ни Access).");
    }
    std::unique_ptr<SqliteSource> from = SqliteSource::Open(source);
    std::unique_ptr<SqliteTarget> to = SqliteTarget::NewFile(target);
    CopySummary summary = CopyRegister(*from, *to, source, progress);
    if (leftOut) {
        *leftOut = from->LeftOut();
    }
    return summary;
}

} // namespace arsenal::data
