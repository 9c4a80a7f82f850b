#pragma once
// SQLite's SQL (data/Dialect.h): ?n parameters, NULL first as SQLite orders it, the portable
// functions registered on every connection under their own names (Functions.h) but for
// arsenal_in_period, written out so that the log's indexes serve it (PeriodOfUse.h).

#include "data/Dialect.h"

namespace arsenal::data::sqlite {

const Dialect& SqliteSql();

} // namespace arsenal::data::sqlite
