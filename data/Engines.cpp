/*
 * Lists the engines in the order they are asked, built on the first call and unchanged after, so
 * pointers to entries stay valid.
 */
#include "data/Engines.h"

#include "data/pg/PgEngine.h"
#include "data/sqlite/SqliteEngine.h"

namespace arsenal::data {

const std::vector<EngineEntry>& Engines() {
    static const std::vector<EngineEntry> engines{
        sqlite::SqliteFileEngine(),
        sqlite::AccessFileEngine(),
        pg::PgEngine(),
    };
    return engines;
}

} // namespace arsenal::data
