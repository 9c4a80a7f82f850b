/*
 * Builds the pieces of SQL that filter, search, order and position a cursor's rows, leaving what
 * differs between engines to the Dialect. Values do not go into the text here: each is handed to
 * `bind`, whose returned marker is put in its place. Fields arrive as indexes, so `columns` and
 * `fields` must follow the same order as the filter and the order were resolved against. An index
 * outside them throws from at().
 */
#include "data/SelectionSql.h"

namespace arsenal::data {

// Joins the conditions with AND and returns no WHERE word; an empty result means no condition,
// which the caller must test before adding one.
std::string FilterSql(const Dialect& dialect, const RowFilter& filter, const std::vector<FieldDef>& fields,
                      const std::vector<std::string>& columns, const BindValue& bind) {
    std::string where;
    for (const FieldCondition& c : filter.conditions) {
        const size_t f = static_cast<size_t>(c.field);
        const std::string& column = columns.at(f);
        std::string test;
        switch (c.test) {
        case FieldCondition::Contains:
            test = dialect.Contains(column, fields.at(f), c.value.text, bind);
            break;
        case FieldCondition::Equals:
            test = column + " = " + bind(c.value);
            break;
        case FieldCondition::IsEmpty:
            test = dialect.IsEmpty(column);
            break;
        }
        where += (where.empty() ? "" : " AND ") + test;
    }
    return where;
}

// Finds rows whose column contains the text or equals one of the extra values. The outer brackets
// keep the OR together when the caller adds further conditions with AND.
std::string FindSql(const Dialect& dialect, const std::string& column, const FieldDef& field, const std::string& text,
                    const std::vector<Value>& orValues, const BindValue& bind) {
    const std::string contains = dialect.Contains(column, field, text, bind);
    // An empty list would leave "IN ()", which standard SQL does not accept.
    if (orValues.empty()) {
        return contains;
    }
    std::string markers;
    for (const Value& v : orValues) {
        markers += (markers.empty() ? "" : ", ") + bind(v);
    }
    return "(" + contains + " OR " + column + " IN (" + markers + "))";
}

std::string OrderSql(const Dialect& dialect, const RowOrder& order, const std::vector<std::string>& columns,
                     const std::vector<std::string>& key, bool reverse) {
    std::string out;
    for (const OrderField& f : order) {
        out += (out.empty() ? "" : ", ") +
               dialect.OrderTerm(columns.at(static_cast<size_t>(f.field)), f.descending != reverse);
    }
    // The key settles the order of rows equal in the fields above. It must turn with them, or
    // reading backwards would not give the exact mirror of reading forwards.
    for (const std::string& k : key) {
        out += (out.empty() ? "" : ", ") + k + (reverse ? " DESC" : "");
    }
    return out.empty() ? out : " ORDER BY " + out;
}

// Compares the whole key at once: one column gives "a > x", two give "(a, b) > (x, y)", where b
// counts only when a is equal. Key parts the row lacks are bound as a default Value, so both sides
// keep the same length.
std::string KeyCompareSql(const std::vector<std::string>& key, const char* op, const RowKey& rowKey,
                          const BindValue& bind) {
    std::string columns;
    std::string values;
    for (size_t k = 0; k < key.size(); ++k) {
        columns += (k ? ", " : "") + key[k];
        values += (k ? ", " : "") + bind(k < rowKey.parts.size() ? rowKey.parts[k] : Value());
    }
    if (key.size() == 1) {
        return columns + " " + op + " " + values;
    }
    return "(" + columns + ") " + op + " (" + values + ")";
}

// Lists the columns in the sequence OrderSql sorts them forwards, order fields first and then the
// key ascending, each with the row's value. `orderValues` goes by position in the order, not by
// field index.
std::vector<SeekColumn> SeekColumns(const Dialect& dialect, const RowOrder& order,
                                    const std::vector<std::string>& columns, const Row& orderValues,
                                    const std::vector<std::string>& key, const RowKey& rowKey) {
    std::vector<SeekColumn> seek;
    for (size_t i = 0; i < order.size(); ++i) {
        const std::string& column = columns.at(static_cast<size_t>(order[i].field));
        seek.push_back({column, order[i].descending, orderValues.at(i), true, dialect.Unindexed(column)});
    }
    for (size_t k = 0; k < key.size(); ++k) {
        seek.push_back(
            {key[k], false, k < rowKey.parts.size() ? rowKey.parts[k] : Value(), false, dialect.Unindexed(key[k])});
    }
    return seek;
}

// Wraps a query as a subquery so that it can be filtered and ordered without being parsed. With
// nothing to apply, the query is returned untouched.
std::string QuerySelectionSql(const Dialect& dialect, const std::string& query, const std::vector<FieldDef>& fields,
                              const RowFilter& filter, const RowOrder& order, const BindValue& bind) {
    if (filter.Empty() && order.empty()) {
        return query;
    }
    std::vector<std::string> columns;
    std::vector<std::string> names;
    for (const FieldDef& f : fields) {
        names.push_back(dialect.Name(f.name));
        columns.push_back("q." + names.back());
    }
    // On its own line: the query may end in a comment.
    std::string sql = "SELECT * FROM (" + query + "\n) AS q";
    const std::string where = FilterSql(dialect, filter, fields, columns, bind);
    if (!where.empty()) {
        sql += " WHERE " + where;
    }
    // Conditions use the names qualified with q, the order the bare ones. No key is passed, so
    // rows equal in the order have no settled sequence.
    return sql + OrderSql(dialect, order, names, {}, false);
}

} // namespace arsenal::data
