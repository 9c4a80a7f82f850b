/*
 * Reads libpq's text cells, column descriptions and row counts as the datasets' values, fields and
 * integers.
 */
#include "data/pg/Result.h"

#include <cstdlib>

namespace arsenal::data::pg {

std::int64_t Result::Integer(int row, int column) const {
    return std::strtoll(PQgetvalue(r_.get(), row, column), nullptr, 10);
}

Value Result::ValueAt(int row, int column) const {
    // PQgetvalue gives an empty string for NULL, so without this test a NULL would turn into empty
    // text.
    if (IsNull(row, column)) {
        return Value();
    }
    return ValueFromText(PQftype(r_.get(), column), PQgetvalue(r_.get(), row, column));
}

FieldDef Result::FieldAt(int column) const {
    return FieldForType(PQfname(r_.get(), column), PQftype(r_.get(), column), PQfmod(r_.get(), column));
}

std::int64_t Result::Affected() const {
    return std::strtoll(PQcmdTuples(r_.get()), nullptr, 10);
}

} // namespace arsenal::data::pg
