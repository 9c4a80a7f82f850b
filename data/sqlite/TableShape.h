#pragma once
// What an SQLite table (or view) is made of, as far as reading and writing its rows goes: its
// fields, the columns that tell one row from another, the values it keeps unique, and why its
// rows cannot be changed when they cannot.
//
// The key, in order of preference: the INTEGER PRIMARY KEY (the rowid under a name of the table's
// own); the rowid under one of its three names (rowid, _rowid_, oid) that no column of the table
// takes for itself; the primary key of a table WITHOUT ROWID; a declared primary key or a unique
// index whose columns are all NOT NULL. A table with none of these, a view and a virtual table
// have no key the cursor can seek on: they are read as a query and cannot be changed.

#include "data/Engine.h"
#include "data/Value.h"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace arsenal::data::sqlite {

struct TableShape {
    std::vector<FieldDef> fields;
    // Per field: the table gives a value when a new row leaves the field out.
    std::vector<bool> hasDefault;
    // The columns that identify a row, as SQL names them (a column's name, or "rowid" and its
    // siblings); empty when the rows cannot be told apart.
    std::vector<std::string> key;
    // The key is the rowid itself: one integer per row, in the table's own order.
    bool rowidKey = false;
    // Sets of fields (indexes into `fields`) whose values no two rows share, each a unique index
    // or the INTEGER PRIMARY KEY; what a refused write is explained with.
    std::vector<std::vector<int>> unique;
    // Why the rows cannot be changed whatever the file allows; empty when they can.
    std::string readOnlyReason;
};

// `table` is a stored name (ResolveTable's); `path` names the file in messages.
TableShape ReadTableShape(sqlite3* db, const std::string& path, const std::string& table);

// The table's foreign keys of one field each, as declared: the field, the table referred to and its
// field, names as written; a key that names no field refers to that table's primary key, which is
// given when it is one field.
std::vector<DeclaredReference> ReadForeignKeys(sqlite3* db, const std::string& path, const std::string& table);

} // namespace arsenal::data::sqlite
