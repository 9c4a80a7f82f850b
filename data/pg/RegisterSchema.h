#pragma once
// What the schema Arsenal makes on a server gives a register's tables, written once for the demo
// register (mkdemo --server) and for a register copied onto the server (arsenal-import): the
// hidden key of a table without a key of its own (kHiddenKeyColumn, which the Catalog never
// shows as a field), and identities that go on after the numbers the copied rows brought.

#include "data/pg/Catalog.h"
#include "data/pg/PgConnection.h"

#include <cstdint>
#include <string>

namespace arsenal::data::pg {

// The hidden key's column definition, for CREATE TABLE; the primary key over it is made apart.
std::string HiddenKeyColumnDefinition();

// The next number the identity of `column` gives is one past the greatest in `table`, or past
// `given` (a number given before, to a row deleted since) when that is greater; 1 in an empty
// table or one of only numbers below 1.
void ContinueIdentity(PgConnection& pq, const std::string& table, const std::string& column, std::int64_t given = 0);

} // namespace arsenal::data::pg
