/*
 * Collects a statement's parameters and spells lists of values as PostgreSQL array literals.
 */
#include "data/pg/Bound.h"

#include "data/pg/PgDialect.h"

#include <utility>

namespace arsenal::data::pg {

std::string Bound::Bind(Param value) {
    params.push_back(std::move(value));
    // The size after the push is the marker's number, so the first value gets $1.
    return PgSql().Parameter(static_cast<int>(params.size()));
}

std::string ArrayLiteral(const std::vector<const Value*>& values) {
    std::string out = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        out += i ? "," : "";
        const Param p = ParamFromValue(*values[i]);
        if (!p) {
            out += "NULL";
            continue;
        }
        // Quotes keep the text NULL apart from a null; a"b becomes "a\"b".
        out += '"';
        for (char c : *p) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

} // namespace arsenal::data::pg
