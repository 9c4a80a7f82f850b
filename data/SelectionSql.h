#pragma once
// The SQL of a selection (RecordSource.h), written once for every engine through its dialect
// (Dialect.h): the filter's conditions, the order completed with the key, a key compared, and the
// columns a seek from a row starts from (OrderSeek.h). Columns are as the statement names them,
// by field index; values reach the text only as markers `bind` gives.

#include "data/Dialect.h"
#include "data/OrderSeek.h"

#include <string>
#include <vector>

namespace arsenal::data {

// Every condition of the filter, joined by AND; empty when it has none.
std::string FilterSql(const Dialect& dialect, const RowFilter& filter, const std::vector<FieldDef>& fields,
                      const std::vector<std::string>& columns, const BindValue& bind);

// What a find looks for in the column: a value containing `text`, or one of `orValues`.
std::string FindSql(const Dialect& dialect, const std::string& column, const FieldDef& field, const std::string& text,
                    const std::vector<Value>& orValues, const BindValue& bind);

// " ORDER BY " the order's fields, then the key columns (quoted; none for a query's rows), all
// reversed with `reverse`; empty when there is nothing to order by.
std::string OrderSql(const Dialect& dialect, const RowOrder& order, const std::vector<std::string>& columns,
                     const std::vector<std::string>& key, bool reverse);

// The key columns (quoted) compared with the key's values: "k = $1", "(k1, k2) > ($1, $2)".
std::string KeyCompareSql(const std::vector<std::string>& key, const char* op, const RowKey& rowKey,
                          const BindValue& bind);

// The columns of a seek from the row whose values in the order's fields are `orderValues` and
// whose key is `rowKey`: the order's fields, then the key.
std::vector<SeekColumn> SeekColumns(const Dialect& dialect, const RowOrder& order,
                                    const std::vector<std::string>& columns, const Row& orderValues,
                                    const std::vector<std::string>& key, const RowKey& rowKey);

// The rows of a query's text under a selection: the query a table of its own (`q`), the filter on
// its fields and then its order, which no key completes (a query's rows have none); the query as
// it stands when the selection is empty.
std::string QuerySelectionSql(const Dialect& dialect, const std::string& query, const std::vector<FieldDef>& fields,
                              const RowFilter& filter, const RowOrder& order, const BindValue& bind);

} // namespace arsenal::data
