#pragma once
// The SQL of a selection (RecordSource.h), written once for every engine through its dialect
// (Dialect.h): the filter's conditions, the order completed with the key, a key compared, and the
// columns a seek from a row starts from (OrderSeek.h). Columns are as the statement names them,
// by field index; values reach the text only as markers `bind` gives.

#include "data/Dialect.h"
#include "data/OrderSeek.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace arsenal::data {

// Every condition of the filter, joined by AND; empty when it has none.
std::string FilterSql(const Dialect& dialect, const RowFilter& filter, const std::vector<FieldDef>& fields,
                      const std::vector<std::string>& columns, const BindValue& bind);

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

// Reads up to `limit` rows a seek passes (SeekConditions), one statement a part: the range's rows
// first, then the NULL rows, which come after them. `read` runs the statement of `part` (the very
// string `parts.rows` or `parts.nulls`, which binds no value) for at most `left` rows and answers
// how many it gave. With both parts in one OR no index serves the statement.
void ReadSeekParts(const SeekParts& parts, std::int64_t limit,
                   const std::function<std::int64_t(const std::string& part, std::int64_t left)>& read);

// "SELECT " the count of the rows of `table` (quoted) a seek passes, each part counted apart for
// the same reason; `where` gives " WHERE " the selection's filter and the part.
std::string SeekCountSql(const std::string& table, const SeekParts& parts,
                         const std::function<std::string(const std::string& part)>& where);

} // namespace arsenal::data
