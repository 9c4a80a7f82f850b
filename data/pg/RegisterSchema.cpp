#include "data/pg/RegisterSchema.h"

#include "data/SqlText.h"

namespace arsenal::data::pg {

std::string HiddenKeyColumnDefinition() {
    return std::string(kHiddenKeyColumn) + " bigint GENERATED ALWAYS AS IDENTITY";
}

void ContinueIdentity(PgConnection& pq, const std::string& table, const std::string& column, std::int64_t given) {
    const std::string max = "greatest(max(" + QuoteName(column) + "), " + std::to_string(given) + ")";
    // The table's name is read as SQL reads names (quoted, it keeps its case); the column's as it is.
    pq.ExecOnce("SELECT setval(pg_catalog.pg_get_serial_sequence($1, $2), greatest(" + max + ", 1), coalesce(" + max +
                    " >= 1, false)) FROM " + QuoteName(table),
                {QuoteName(table), column});
}

} // namespace arsenal::data::pg
