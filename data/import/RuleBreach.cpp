/*
 * Finds which rule a refused row breaks by asking the questions again, one rule at a time.
 * BrokenRule picks the question from SQLite's extended code: Required looks only at the row in
 * memory, Repeated searches the rows already in the table, and FailedCheck evaluates the
 * conditions over the row's own values. RepeatedValue serves the later case, when all rows are in
 * and a unique index cannot be built. The answers are Russian phrases meant to be set into a
 * longer message.
 */
#include "data/import/RuleBreach.h"

#include "data/Messages.h"
#include "data/SqlText.h"
#include "data/sqlite/Sqlite.h"

#include <cmath>

namespace arsenal::data {

namespace {

using messages::Quoted;

struct StatementHandle {
    // A statement that does not prepare leaves `s` null. The callers test for that before
    // stepping, and finalizing null does nothing, so a failed question just finds no breach.
    StatementHandle(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr); }
    ~StatementHandle() { sqlite3_finalize(s); }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    sqlite3_stmt* s = nullptr;
};

std::string Names(const CopyTable& table, const std::vector<int>& columns) {
    std::string names;
    for (int c : columns) {
        names += (names.empty() ? "" : ", ") + Quoted(table.columns[static_cast<size_t>(c)].name);
    }
    return names;
}

// The row's values as a one-row table of the table's column names, for a condition to be asked of.
std::string RowAsTable(const CopyTable& table) {
    // For columns A and B this makes SELECT ?1 AS "A", ?2 AS "B". With the aliases a condition can
    // name the columns although the refused row is in no table.
    std::string select = "SELECT ";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        select += (i ? ", ?" : "?") + std::to_string(i + 1) + " AS " + QuoteName(table.columns[i].name);
    }
    return select;
}

void BindRow(sqlite3_stmt* s, const CopyRow& row, const std::vector<int>& columns) {
    for (size_t i = 0; i < columns.size(); ++i) {
        // Parameter numbers follow the order of `columns`, not of the table: for a key on columns
        // 2 and 0, ?1 gets row[2] and ?2 gets row[0]. The SQL text must number its parameters the
        // same way.
        BindCopyValue(s, static_cast<int>(i + 1), row[static_cast<size_t>(columns[i])]);
    }
}

std::string Required(const CopyTable& table, const CopyRow& row) {
    for (size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
        const CopyValue& v = row[i];
        const bool empty = v.kind == CopyValue::Null;
        // SQLite stores a bound NaN as NULL, so a NaN breaks NOT NULL just as an empty value does;
        // the phrase tells the two apart.
        const bool notANumber = v.kind == CopyValue::Real && std::isnan(v.real);
        if (table.columns[i].notNull && !table.columns[i].generated && (empty || notANumber)) {
            return "поле " + Quoted(table.columns[i].name) + " обязательно, а " +
                   (notANumber ? "в нём не число" : "оно пусто");
        }
    }
    return {};
}

// Whether the table already holds a row with the values `row` has in `columns`.
bool Held(sqlite3* db, const CopyTable& table, const CopyRow& row, const std::vector<int>& columns) {
    std::string where;
    for (size_t i = 0; i < columns.size(); ++i) {
        where += (i ? " AND " : "") + QuoteName(table.columns[static_cast<size_t>(columns[i])].name) + " IS ?" +
                 std::to_string(i + 1);
    }
    // The refused row itself never got into the table, so a match here is another row.
    StatementHandle s(db, "SELECT 1 FROM " + QuoteName(table.name) + " WHERE " + where);
    BindRow(s.s, row, columns);
    return s.s && sqlite3_step(s.s) == SQLITE_ROW;
}

std::string Repeated(sqlite3* db, const CopyTable& table, const CopyRow& row) {
    std::vector<std::vector<int>> keys;
    // The primary key is tried first, then the unique indexes in their listed order; the first one
    // that matches is named, even if the row repeats several.
    if (!table.primaryKey.empty()) {
        keys.push_back(table.primaryKey);
    }
    for (const CopyIndex& index : table.indexes) {
        if (index.unique && !index.columns.empty()) {
            keys.push_back(index.columns);
        }
    }
    for (const std::vector<int>& key : keys) {
        if (Held(db, table, row, key)) {
            return key.size() == 1 ? "значение поля " + Names(table, key) + " уже есть в другой её строке"
                                   : "сочетание значений полей " + Names(table, key) + " уже есть в другой её строке";
        }
    }
    return {};
}

std::string FailedCheck(sqlite3* db, const CopyTable& table, const CopyRow& row) {
    std::vector<std::string> checks = table.checks;
    // Conditions come from two places: those the source listed for the table, and those written in
    // its own CREATE TABLE statement.
    for (const std::string& check : CheckExpressions(table.sqliteSql)) {
        checks.push_back(check);
    }
    std::vector<int> all;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        all.push_back(static_cast<int>(i));
    }
    for (const std::string& check : checks) {
        // NOT turns a failed condition into 1. For "A" > 5, a value of 3 gives 1 and a value of 7
        // gives 0. An empty A gives NULL, which sqlite3_column_int reads as 0, so it counts as
        // passed, just as SQLite lets a CHECK that yields NULL pass.
        StatementHandle s(db, "SELECT NOT (" + check + ") FROM (" + RowAsTable(table) + ")");
        BindRow(s.s, row, all);
        if (s.s && sqlite3_step(s.s) == SQLITE_ROW && sqlite3_column_int(s.s, 0) != 0) {
            const bool enclosed = check.size() > 1 && check.front() == '(' && check.back() == ')';
            return "условие " + (enclosed ? check : "(" + check + ")") + " не выполняется";
        }
    }
    return {};
}

} // namespace

// `at` counts from 1, as SQLite numbers parameters; the result is SQLite's own code for the bind.
int BindCopyValue(sqlite3_stmt* s, int at, const CopyValue& v) {
    switch (v.kind) {
    case CopyValue::Integer:
        return sqlite3_bind_int64(s, at, v.integer);
    case CopyValue::Real:
        return sqlite3_bind_double(s, at, v.real);
    // The bytes stay valid until the source's next row, past any step. An empty value has no bytes
    // to point at, and a null pointer would bind NULL: it is given one of its own.
    case CopyValue::Text:
        return sqlite3_bind_text(s, at, v.bytes.empty() ? "" : v.bytes.data(), static_cast<int>(v.bytes.size()),
                                 SQLITE_STATIC);
    case CopyValue::Blob:
        return sqlite3_bind_blob(s, at, v.bytes.empty() ? "" : v.bytes.data(), static_cast<int>(v.bytes.size()),
                                 SQLITE_STATIC);
    case CopyValue::Null:
        break;
    }
    return sqlite3_bind_null(s, at);
}

std::string BrokenRule(sqlite3* db, const CopyTable& table, const CopyRow& row, int extendedCode) {
    std::string rule;
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_NOTNULL:
        rule = Required(table, row);
        break;
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        // The three codes share one search, since Repeated goes through the primary key and every
        // unique index anyway.
        rule = Repeated(db, table, row);
        break;
    case SQLITE_CONSTRAINT_CHECK:
        rule = FailedCheck(db, table, row);
        break;
    default:
        break;
    }
    // A code not handled above, or a question that finds nothing, still gives a phrase, so the
    // caller never gets an empty one.
    return rule.empty() ? "строка не проходит её правил" : rule;
}

std::string RepeatedValue(sqlite3* db, const CopyTable& table, const CopyIndex& index) {
    // Passed without the sort directions: DESC is not allowed in GROUP BY, and the same list
    // serves both places.
    const std::string columns = QuotedColumns(table, index.columns);
    // One repeated group is enough for the message: with the values 7, 7 and 9 the query returns
    // 7.
    StatementHandle s(db, "SELECT " + columns + " FROM " + QuoteName(table.name) + " GROUP BY " + columns +
                              " HAVING count(*) > 1 LIMIT 1");
    std::string values;
    if (s.s && sqlite3_step(s.s) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(s.s); ++i) {
            const unsigned char* text = sqlite3_column_text(s.s, i);
            values += (i ? ", " : "") + (text ? Quoted(reinterpret_cast<const char*>(text)) : std::string("пусто"));
        }
    }
    // When the query yields no row, the bracketed values are dropped and the phrase still names
    // the fields and the index.
    return (index.columns.size() == 1 ? "значение поля " : "сочетание значений полей ") + Names(table, index.columns) +
           (values.empty() ? "" : " (" + values + ")") + " повторяется в нескольких её строках, а индекс " +
           Quoted(index.name) + " требует, чтобы оно было единственным";
}

} // namespace arsenal::data
