#pragma once
// The server engine's entry for the opener (data/Engines.h): a link file whose first line is a
// PostgreSQL connection URI or service=NAME (PgLink.h), the register in that server's database.

#include "data/Engines.h"

namespace arsenal::data::pg {

EngineEntry PgEngine();

} // namespace arsenal::data::pg
