#pragma once
// The demo register on a PostgreSQL server: the schema of schema-postgresql.sql made in an empty
// database, filled with the same rows as the demo file, and the link file a clerk connects with.

#include "tools/mkdemo/DemoData.h"

#include <string>

namespace arsenal::tools {

// The SQL text of schema-postgresql.sql.
extern const char* const kServerSchema;

// `uri` names the server and database (a password in it is used to connect and never written);
// the tables must not exist yet. Everything is made in one transaction, so a failure leaves the
// database as it was. The link file `linkPath` is written last, replacing one that is there.
// Throws std::runtime_error with a message naming the server or the file.
void WriteServerDemo(const std::string& uri, const std::string& linkPath, const DemoOptions& options);

} // namespace arsenal::tools
