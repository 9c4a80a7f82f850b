/*
 * Turns names, markers and conditions into pieces of SQLite SQL; it builds strings and runs
 * nothing. Where a condition needs a value, the caller's bind takes the value and returns the
 * marker to write, so values stay out of the text and are numbered in the order of the bind calls.
 * The one object has no state of its own and serves every caller through SqliteSql().
 */
#include "data/sqlite/SqliteDialect.h"

#include "core/Text.h"
#include "data/SqlText.h"
#include "data/sqlite/PeriodOfUse.h"

namespace arsenal::data::sqlite {

namespace {

class SqliteDialect : public Dialect {
public:
    std::string Name(const std::string& stored) const override { return QuoteName(stored); }
    std::string Parameter(int n) const override { return "?" + std::to_string(n); }

    std::string OrderTerm(const std::string& column, bool descending) const override {
        return column + (descending ? " DESC" : "");
    }
    // "+column" keeps a test out of SQLite's choice of index: an OR of tests on two indexed
    // columns would otherwise be answered by both indexes, merged in a list of every row.
    std::string Unindexed(const std::string& column) const override { return "+" + column; }

    std::string Contains(const std::string& column, const FieldDef& field, const std::string& text,
                         const BindValue& bind) const override {
        return std::string(field.type == ftDateTime ? "arsenal_date_contains(" : "arsenal_contains(") + column + ", " +
               bind(Value::FromText(text)) + ")";
    }
    std::string IsEmpty(const std::string& column) const override {
        return "(" + column + " IS NULL OR " + column + " = '')";
    }
    // NULL-safe, and a BLOB compared by its bytes, as it was read as text.
    std::string SameAs(const std::string& column, const std::string& marker) const override {
        // The marker is written twice but stands for one value: a numbered marker such as ?3 reads
        // the same binding in both places. IS, unlike =, is true for NULL against NULL.
        return "(" + column + " IS " + marker + " OR (typeof(" + column + ") = 'blob' AND CAST(" + column +
               " AS TEXT) IS " + marker + "))";
    }

    std::string InsertReturningKey(const std::string& table, const std::vector<std::string>& columns,
                                   const std::vector<std::string>& markers,
                                   const std::string& returning) const override {
        // SQLite does not accept an empty column list with empty VALUES, so a row made only of
        // defaults has its own form.
        if (columns.empty()) {
            return "INSERT INTO " + table + " DEFAULT VALUES RETURNING " + returning;
        }
        return "INSERT INTO " + table + " (" + Join(columns, ", ") + ") VALUES (" + Join(markers, ", ") +
               ") RETURNING " + returning;
    }
    std::string KeyIn(const std::vector<KeyColumn>& key, const std::vector<const RowKey*>& keys,
                      const BindValue& bind) const override {
        std::vector<std::string> columns;
        for (const KeyColumn& k : key) {
            columns.push_back(k.column);
        }
        std::vector<std::string> list;
        for (const RowKey* rowKey : keys) {
            std::vector<std::string> marks;
            for (size_t k = 0; k < key.size(); ++k) {
                // A key with too few parts is filled up with NULL, which keeps the markers level
                // with the columns and matches no row under IN.
                marks.push_back(bind(k < rowKey->parts.size() ? rowKey->parts[k] : Value()));
            }
            list.push_back(key.size() == 1 ? marks.front() : "(" + Join(marks, ", ") + ")");
        }
        if (key.size() == 1) {
            return columns.front() + " IN (" + Join(list, ", ") + ")";
        }
        // SQLite takes a list of row values only as a subquery, hence VALUES: two keys of two
        // columns give (a, b) IN (VALUES (?1, ?2), (?3, ?4)).
        return "(" + Join(columns, ", ") + ") IN (VALUES " + Join(list, ", ") + ")";
    }

    const std::vector<SqlMacro>& PortableFunctions() const override {
        static const std::vector<SqlMacro> macros{
            {"arsenal_in_period", 5,
             [](const std::vector<std::string>& a) { return PeriodCondition(a[0], a[1], a[2], a[3], a[4]); }},
        };
        return macros;
    }
};

} // namespace

const Dialect& SqliteSql() {
    static const SqliteDialect dialect;
    return dialect;
}

} // namespace arsenal::data::sqlite
