/*
 * Copies an Access file into an open SQLite database by passing an AccessSource and a SqliteTarget
 * to CopyRegister.
 */
#include "data/access/MdbReaderProcess.h"

#include "data/access/AccessSource.h"
#include "data/import/SqliteRegister.h"

namespace arsenal::data {

void ImportAccessFile(const std::string& path, sqlite3* target) {
    AccessSource source(path);
    SqliteTarget copy(target, path);
    CopyRegister(source, copy, path);
}

} // namespace arsenal::data
