#pragma once
// A write the server refused, told for the table and the action in the words the file's engine
// uses: a required field left empty, a value another row already has, a reference to nothing or a
// row others refer to, a check, a right the role lacks or row security withholds, a value of the
// wrong kind for its field. Other refusals pass as the connection gave them.

#include "data/DatabaseError.h"
#include "data/pg/Catalog.h"
#include "data/pg/PgDatabase.h"

namespace arsenal::data::pg {

enum class WriteKind { Insert, Update, Delete };

// The row an insert or update would have stored, so that a reference to nothing names its value;
// with the fields the write set and their types on the server, a value the server could not take
// (a type only it checks, bytes that are no UTF-8) is named too, found by asking the server to
// take each of them.
struct WrittenRow {
    const std::vector<FieldDef>& fields;
    const Row& values;
    const std::vector<bool>* assigned = nullptr;
    const std::vector<std::string>* types = nullptr;
};

EDatabaseError ExplainPgRefusal(PgDatabase& connection, const PgTable& table, const StatementError& error,
                                WriteKind kind, const WrittenRow* written = nullptr);

} // namespace arsenal::data::pg
