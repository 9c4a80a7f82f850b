#pragma once
// SQL text for the server with its parameters, numbered $1, $2, ... as they are bound.

#include "data/Dialect.h"
#include "data/Value.h"
#include "data/pg/Types.h"

#include <string>
#include <vector>

namespace arsenal::data::pg {

struct Bound {
    std::string sql;
    std::vector<Param> params;

    // The marker of a new parameter with this value.
    std::string Bind(Param value);
    std::string Bind(const Value& value) { return Bind(ParamFromValue(value)); }
    // Bind, for the SQL written through the dialect (data/Dialect.h).
    BindValue Binder() {
        return [this](const Value& value) { return Bind(value); };
    }
};

// An array literal of the values (an empty value is NULL), for "= ANY($1::type[])".
std::string ArrayLiteral(const std::vector<const Value*>& values);

} // namespace arsenal::data::pg
