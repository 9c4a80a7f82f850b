#pragma once
// PostgreSQL's SQL (data/Dialect.h): $n parameters, NULLS FIRST and DESC NULLS LAST so that the
// server orders as a file does, text folded on the server exactly as SearchFold folds (case and
// ё), whatever the server's own locale, and every portable function written out in the server's
// SQL (arsenal_in_period so that the log's indexes serve it, PeriodOfUse.h).

#include "data/Dialect.h"

#include <string>
#include <utility>

namespace arsenal::data::pg {

const Dialect& PgSql();

// The letters SearchFold changes and, at the same places, what it makes of them: the two texts of
// the server's translate() that folds as SearchFold does.
const std::pair<std::string, std::string>& SearchFolding();
// What goes before and after a translate() of SearchFolding so that й and ё written with their
// combining marks become the letters themselves, as SearchFold makes them.
const std::pair<std::string, std::string>& CombinedLetters();

} // namespace arsenal::data::pg
