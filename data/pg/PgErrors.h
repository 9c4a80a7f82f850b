#pragma once
// The server's refusals as Russian sentences: by SQLSTATE and the fields the server names
// (column, constraint, the place in the statement), never by the server's own text, which is
// English or in whatever language the server was set up with.

#include "data/pg/PgConnection.h"
#include "data/pg/PgLink.h"

#include <string>

namespace arsenal::data::pg {

StatementError DescribeRefusal(const PGresult* r, const std::string& sql, const PgLink& link, const std::string& user);

// The name at a 1-based character position of the statement (a quoted or a plain name), or empty.
std::string NameAt(const std::string& sql, int position);

} // namespace arsenal::data::pg
