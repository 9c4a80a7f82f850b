/*
 * Composes the SQL statements that read one table: counting, paging by position, seeking from a
 * row, searching and fetching by key. Select stores the filter and the order, and the later
 * statements build on them through Where and OrderBy. Statements that include the filter start
 * from Filtered(), while those that look rows up by key alone start from empty Parameters. Nothing
 * is executed here; each method returns text together with its bound values.
 */
#include "data/TableSql.h"

#include "core/Text.h"
#include "data/SelectionSql.h"

namespace arsenal::data {

// The dialect is kept by pointer and must outlive this object. Members initialise in the order of
// their declaration, so names_ must be declared before keyList_, and keyList_ before
// keyAndFields_.
TableSql::TableSql(const Dialect& dialect, TableNames names, std::vector<FieldDef> fields)
    : dialect_(&dialect), names_(std::move(names)), fields_(std::move(fields)), keyList_(Join(names_.key, ", ")),
      keyAndFields_(keyList_ + ", " + names_.read) {}

void TableSql::Select(const RowFilter& filter, const RowOrder& order) {
    order_ = order;
    // The filter is rendered once and its values kept beside the text; the two must change
    // together, since the markers in filterSql_ stand for filterValues_.
    Parameters p(*dialect_);
    filterSql_ = FilterSql(*dialect_, filter, fields_, names_.columns, p.Binder());
    filterValues_ = p.Statement({}).values;
}

// The filter stands before `extra`, the same order in which callers bind their values after the
// filter's.
std::string TableSql::Where(const std::string& extra) const {
    std::string where = filterSql_;
    if (!extra.empty()) {
        where += (where.empty() ? "" : " AND ") + extra;
    }
    return where.empty() ? "" : " WHERE " + where;
}

std::string TableSql::OrderBy(bool reverse) const {
    return OrderSql(*dialect_, order_, names_.columns, names_.key, reverse);
}

// The seek's values are bound into the first set alone; the NULL part gets a fresh set holding
// just the filter's, because it binds none of its own.
TableSql::Seek TableSql::Parts(const std::vector<SeekColumn>& from, bool before) const {
    Parameters rows = Filtered();
    SeekParts parts = SeekConditions(from, before, rows.Binder());
    return {std::move(parts), std::move(rows), Filtered()};
}

SqlStatement TableSql::Count() const {
    return Filtered().Statement("SELECT count(*) FROM " + names_.table + Where({}));
}

// With `fromEnd` the order is reversed and the offset counts from the last row: among 10 rows,
// offset 2 starts at position 7.
SqlStatement TableSql::Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) const {
    Parameters p = Filtered();
    std::string sql = "SELECT " + keyList_ + " FROM " + names_.table + Where({}) + OrderBy(fromEnd);
    sql += " LIMIT " + p.Bind(Value::FromInteger(limit));
    sql += " OFFSET " + p.Bind(Value::FromInteger(offset));
    return p.Statement(std::move(sql));
}

// Without an order of fields the key alone places a row, so there is nothing to read. The filter
// is left out: the row's values are found even if it does not pass.
std::optional<SqlStatement> TableSql::OrderValues(const RowKey& key) const {
    if (order_.empty()) {
        return std::nullopt;
    }
    std::string list;
    for (const OrderField& f : order_) {
        list += (list.empty() ? "" : ", ") + names_.columns.at(static_cast<size_t>(f.field));
    }
    Parameters p(*dialect_);
    const std::string where = KeyCompareSql(names_.key, "=", key, p.Binder());
    return p.Statement("SELECT " + list + " FROM " + names_.table + " WHERE " + where);
}

std::vector<SeekColumn> TableSql::SeekFrom(const Row& orderValues, const RowKey& key) const {
    return SeekColumns(*dialect_, order_, names_.columns, orderValues, names_.key, key);
}

std::vector<SqlStatement> TableSql::Near(const std::vector<SeekColumn>& from, bool before, const std::string& columns,
                                         std::int64_t limit) const {
    Seek seek = Parts(from, before);
    std::vector<SqlStatement> statements;
    // The rows of the range first, then those where the first column is NULL, which come after.
    for (auto [part, p] :
         {std::make_pair(&seek.parts.rows, &seek.rows), std::make_pair(&seek.parts.nulls, &seek.nulls)}) {
        // An empty part means no such rows to read; passed to Where it would select everything the
        // filter lets through.
        if (part->empty()) {
            continue;
        }
        // Each statement carries the full limit, so two together may return up to twice as many
        // rows; they are to be read in the vector's order and cut at the limit.
        const std::string limitMark = p->Bind(Value::FromInteger(limit));
        statements.push_back(p->Statement("SELECT " + columns + " FROM " + names_.table + Where(*part) +
                                          OrderBy(before) + " LIMIT " + limitMark));
    }
    return statements;
}

std::vector<SqlStatement> TableSql::Find(int field, const std::string& text, const std::vector<Value>& orValues,
                                         const std::vector<SeekColumn>* from, bool backward) const {
    const size_t f = static_cast<size_t>(field);
    std::vector<SqlStatement> statements;
    // The match is bound after the seek's values, as it stands in the text. The order with LIMIT 1
    // yields the nearest match of that part, so a row from the first statement comes before one
    // from the second.
    const auto add = [&](const std::string& part, Parameters& p) {
        const std::string match = FindSql(*dialect_, names_.columns.at(f), fields_.at(f), text, orValues, p.Binder());
        statements.push_back(p.Statement("SELECT " + keyList_ + " FROM " + names_.table +
                                         Where(part.empty() ? match : part + " AND " + match) + OrderBy(backward) +
                                         " LIMIT 1"));
    };
    if (!from) {
        Parameters p = Filtered();
        add({}, p);
        return statements;
    }
    Seek seek = Parts(*from, backward);
    add(seek.parts.rows, seek.rows);
    if (!seek.parts.nulls.empty()) {
        add(seek.parts.nulls, seek.nulls);
    }
    return statements;
}

SqlStatement TableSql::RowsBefore(const std::vector<SeekColumn>& from) const {
    // Each part counted apart, for the same reason it is read apart; the NULL rows' part binds no
    // value, so one statement holds both. Each count stands in a subquery of its own even alone: as
    // a plain "SELECT count(*)" the server read far more of a log sorted by a date than this.
    const Seek seek = Parts(from, true);
    std::string sql = "SELECT (SELECT count(*) FROM " + names_.table + Where(seek.parts.rows) + ")";
    if (!seek.parts.nulls.empty()) {
        sql += " + (SELECT count(*) FROM " + names_.table + Where(seek.parts.nulls) + ")";
    }
    // The number of rows before a row is its zero-based position: 3 rows before it put it at 3.
    return seek.rows.Statement(std::move(sql));
}

SqlStatement TableSql::Selected(const RowKey& key) const {
    Parameters p = Filtered();
    const std::string match = KeyCompareSql(names_.key, "=", key, p.Binder());
    return p.Statement("SELECT 1 FROM " + names_.table + Where(match));
}

// Ignores the filter, unlike Selected: a row that is there but filtered out is found here and not
// there.
SqlStatement TableSql::Exists(const RowKey& key) const {
    Parameters p(*dialect_);
    const std::string match = KeyCompareSql(names_.key, "=", key, p.Binder());
    return p.Statement("SELECT 1 FROM " + names_.table + " WHERE " + match);
}

// Sets no order, and a key whose row is gone yields no row. The key columns lead each row so that
// it can be matched to the key asked for.
SqlStatement TableSql::Rows(const std::vector<KeyColumn>& key, const std::vector<const RowKey*>& keys) const {
    Parameters p(*dialect_);
    const std::string match = dialect_->KeyIn(key, keys, p.Binder());
    return p.Statement("SELECT " + keyAndFields_ + " FROM " + names_.table + " WHERE " + match);
}

// Needs a key of one column, as the key list stands directly before BETWEEN. Both ends are
// included: 5 to 8 covers four integer keys. Neither the filter nor the selected order applies.
SqlStatement TableSql::RowsBetween(const Value& low, const Value& high) const {
    Parameters p(*dialect_);
    const std::string from = p.Bind(low);
    const std::string to = p.Bind(high);
    return p.Statement("SELECT " + keyAndFields_ + " FROM " + names_.table + " WHERE " + keyList_ + " BETWEEN " + from +
                       " AND " + to + " ORDER BY " + keyList_);
}

} // namespace arsenal::data
