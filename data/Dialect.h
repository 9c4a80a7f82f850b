#pragma once
// What differs between the engines' SQL, behind one interface: each engine gives its dialect
// (sqlite/SqliteDialect.h, pg/PgDialect.h), and the SQL every engine writes alike is written once
// on top of it: a selection's filter and order and the key compared (SelectionSql.h), the seek
// from a row (OrderSeek.h), a table store's reads (TableSql.h). Names and values in the texts
// below are as the statement names them: a column already quoted by Name, a marker given by a
// BindValue.

#include "data/RecordSource.h"
#include "data/SqlMacros.h"
#include "data/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace arsenal::data {

// The marker of a new parameter holding the value; a statement binds its values in the order
// they were given.
using BindValue = std::function<std::string(const Value&)>;

// A key column as a statement names it, with what the dialect may need to match its values.
struct KeyColumn {
    std::string column; // quoted
    std::string type;   // the engine's own name of the column's type, where it has one
};

class Dialect {
public:
    virtual ~Dialect() = default;

    // A table's or field's stored name, quoted as the engine writes names.
    virtual std::string Name(const std::string& stored) const = 0;
    // The marker of the statement's parameter n, counted from 1.
    virtual std::string Parameter(int n) const = 0;

    // One term of an ORDER BY on a field: NULL before every value going up, after every value going
    // down, on every engine (OrderSeek.h counts on it). A key column, never NULL, is ordered plainly.
    virtual std::string OrderTerm(const std::string& column, bool descending) const = 0;
    // How a seek names a column in the tests its range on the first column does not serve
    // (SeekColumn::tested): an engine that would answer an OR of tests on indexed columns by merging
    // the indexes' scans in a list of every row is kept from the indexes.
    virtual std::string Unindexed(const std::string& column) const = 0;

    // The field's value contains `text` where the grid shows it (SearchText.h): case and ё folded,
    // a date as the grid shows it; every character of `text` stands for itself.
    virtual std::string Contains(const std::string& column, const FieldDef& field, const std::string& text,
                                 const BindValue& bind) const = 0;
    // The column holds nothing or the empty text.
    virtual std::string IsEmpty(const std::string& column) const = 0;
    // The column holds the value the parameter `marker` holds, NULL as NULL: a row as it was read.
    virtual std::string SameAs(const std::string& column, const std::string& marker) const = 0;

    // The statement that inserts one row into `table` (quoted), `columns` (quoted) taking the
    // values `markers` bind (none: every field its default), and answers `returning`: the row's
    // key columns, and what else the engine's store asks of the row written.
    virtual std::string InsertReturningKey(const std::string& table, const std::vector<std::string>& columns,
                                           const std::vector<std::string>& markers,
                                           const std::string& returning) const = 0;
    // The key columns hold one of `keys`, the statement the same for any number of keys where the
    // engine allows.
    virtual std::string KeyIn(const std::vector<KeyColumn>& key, const std::vector<const RowKey*>& keys,
                              const BindValue& bind) const = 0;

    // The portable functions (SearchText.h) the engine writes out in its own SQL before a
    // statement runs; those it gives under their own names are not among them.
    virtual const std::vector<SqlMacro>& PortableFunctions() const = 0;
    // The statement with those written out.
    std::string WriteOutPortable(const std::string& sql) const { return ExpandMacros(sql, PortableFunctions()); }
};

} // namespace arsenal::data
