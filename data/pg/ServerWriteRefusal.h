#pragma once
// A write the server refused, told for the table and the action in the words the file's engine
// uses: a required field left empty, a value another row already has, a reference to nothing or a
// row others refer to, a check, a right the role lacks. Other refusals pass as the connection gave
// them.

#include "data/DatabaseError.h"
#include "data/pg/Catalog.h"
#include "data/pg/ServerConnection.h"

namespace arsenal::data::pg {

enum class WriteKind { Insert, Update, Delete };

// The row an insert or update would have stored, so that a reference to nothing names its value.
struct WrittenRow {
    const std::vector<FieldDef>& fields;
    const Row& values;
};

EDatabaseError ExplainServerRefusal(ServerConnection& connection, const ServerTable& table, const StatementError& error,
                                    WriteKind kind, const WrittenRow* written = nullptr);

} // namespace arsenal::data::pg
