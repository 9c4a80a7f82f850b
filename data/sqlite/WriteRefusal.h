#pragma once
// A write the engine refused for the table's own rules (a required field, a value that must be
// unique, a reference, a check), told in a sentence that names the field. SQLite's codes say
// which rule; which field is found by asking the file, never by reading SQLite's English text;
// where that cannot tell, the sentence names the table.

#include "data/DatabaseError.h"
#include "data/RecordSource.h"
#include "data/sqlite/TableShape.h"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace arsenal::data::sqlite {

enum class WriteKind { Insert, Update, Delete };

struct RefusedWrite {
    const std::string& table;
    const TableShape& shape;
    const Row& row;                    // the row as it would have been stored
    const std::vector<bool>& assigned; // the fields the write set
    WriteKind kind;
    const RowKey* own; // the row's own key for an update or delete, else nullptr
};

// Refuses, before anything is written, an exact decimal of `row` (in an assigned field) that the
// file would keep only rounded: SQLite stores a number of a DECIMAL or NUMERIC column as an
// integer, else a double with 15 significant digits.
void CheckDecimalsKept(const std::string& path, const RefusedWrite& write);

// The error to raise for `error`: explained when it is a constraint's, else `error` itself.
EDatabaseError ExplainRefusal(sqlite3* db, const std::string& path, const EDatabaseError& error,
                              const RefusedWrite& write);

} // namespace arsenal::data::sqlite
