#pragma once
// A whole register copied into a new one: every table with its columns in order, its key,
// required fields, indexes and references, and every row. A source reads a register (an Access
// file, an SQLite file); a target writes one (a new SQLite file, a database on a PostgreSQL
// server). After the rows, the copy is read back and its row counts and a digest of every value
// are compared with what was read from the source; a difference is an error. The target makes the
// copy visible under its name only at the very end, so a copy stopped halfway never looks complete.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace arsenal::data {

struct CopyColumn {
    std::string name;
    std::string type; // as the register declares it: INTEGER, TEXT(50), DATETIME, BLOB, ...
    bool notNull = false;
    std::string defaultSql; // an SQL expression; empty: none
    // Its values are computed from other fields: read like any other, written only by a target
    // that does not keep the expression.
    bool generated = false;
};

struct CopyIndex {
    std::string name;
    std::vector<int> columns; // indexes into the table's columns, in key order
    std::vector<bool> descending;
    bool unique = false;
    // An SQLite source's own statement for it, which an SQLite target runs as it is (collations
    // kept); empty for an index that comes with its table's statement (inTable) or another source.
    std::string sqliteSql;
    bool inTable = false; // a UNIQUE constraint of the table's statement
};

struct CopyReference {
    std::vector<int> columns; // of this table
    std::string parent;
    std::vector<std::string> parentColumns; // empty: the parent's primary key
    std::string onUpdate;                   // an SQL action (CASCADE, SET NULL, ...); empty: none
    std::string onDelete;
};

struct CopyTable {
    std::string name;
    std::vector<CopyColumn> columns;
    std::vector<int> primaryKey; // column indexes in key order; empty: none
    std::vector<CopyIndex> indexes;
    std::vector<CopyReference> references;
    std::int64_t rows = -1; // as the source counts them before reading; -1: not known
    // An SQLite source's own CREATE TABLE statement, which an SQLite target runs as it is: it
    // keeps what the description has no words for (computed fields, checks, collations,
    // AUTOINCREMENT, STRICT, WITHOUT ROWID). A target that goes by the description lists
    // `beyondDescription`, what of that the statement declares, as not carried.
    std::string sqliteSql;
    std::vector<std::string> beyondDescription;
    // Rules every row must pass, as SQL expressions (an Access source's validation rules).
    std::vector<std::string> checks;
    std::int64_t sequence = -1; // the last number AUTOINCREMENT gave; -1: none
};

// One value as a source reads it. Text is UTF-8; text and binary bytes stay valid until the
// source's next row.
struct CopyValue {
    enum Kind : unsigned char { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
};
using CopyRow = std::vector<CopyValue>;

// The columns of `table` at `columns`, quoted and joined for SQL: "A", "B" DESC.
std::string QuotedColumns(const CopyTable& table, const std::vector<int>& columns,
                          const std::vector<bool>& descending = {});

// The log's two dates when `table` is the register's log (Kontrol, with Date_take and Date_put,
// names matched as the program matches them): a copy that makes a register gives it the indexes
// the search by period of use and the sort by date need, whatever the source had.
struct LogDates {
    int take = -1;
    int put = -1;
};
std::optional<LogDates> LogDatesOf(const CopyTable& table);

class RegisterSource {
public:
    virtual ~RegisterSource() = default;
    virtual const std::vector<CopyTable>& Tables() const = 0;
    // Starts on the rows of Tables()[table]; Next gives them one by one and nullptr after the
    // last. Throws EDatabaseError naming the file and table when the rows cannot all be read.
    virtual void Begin(size_t table) = 0;
    virtual const CopyRow* Next() = 0;
};

// Thrown by a target for a row, or rows, of the source that break the source's own table's rules
// (a required field empty, a key twice, a check not met): the source breaks them, not the copy.
// `what()` says which rule, as a phrase; CopyRegister names the source, the table and the row.
class RowBreaksRule : public std::runtime_error {
public:
    RowBreaksRule(std::string table, const std::string& rule) : std::runtime_error(rule), table_(std::move(table)) {}
    const std::string& Table() const { return table_; }

private:
    std::string table_;
};

class RegisterTarget {
public:
    virtual ~RegisterTarget() = default;
    virtual void CreateTables(const std::vector<CopyTable>& tables) = 0;
    virtual void BeginRows(size_t table) = 0;
    // The row with each value in the one form the target keeps it in (a server keeps a date in
    // full, "2026-03-02" as "2026-03-02 00:00:00"), the form the copy reads back in; throws
    // EDatabaseError naming the table, field and row for a value it cannot keep exactly. A file
    // keeps every value as it is given. Valid until the next call.
    virtual const CopyRow& Kept(const CopyRow& row) { return row; }
    // A row as Kept gave it; throws RowBreaksRule for one the source's own rules refuse.
    virtual void Write(const CopyRow& row) = 0;
    // After the last row: the indexes, then a check of every reference (RowBreaksRule for rows
    // that repeat a unique value or refer to rows that are not there).
    virtual void Finish() = 0;
    // The written copy, read back for the comparison with the source.
    virtual std::unique_ptr<RegisterSource> ReadBack() = 0;
    // Makes the copy visible under its name. Until then, and when this is not reached, nothing
    // that looks like a complete copy is left behind.
    virtual void Commit() = 0;
};

struct CopySummary {
    size_t tables = 0;
    std::int64_t rows = 0;
};

// Called now and then while a table's rows are copied; `total` is -1 when the source does not know.
using CopyProgress = std::function<void(const std::string& table, std::int64_t done, std::int64_t total)>;

// Copies, compares and commits; throws EDatabaseError (naming the file, table and what differs)
// and leaves the target uncommitted on any failure.
CopySummary CopyRegister(RegisterSource& source, RegisterTarget& target, const std::string& sourceName,
                         const CopyProgress& progress = {});

// Order-free digest of a table's rows: equal for equal multisets of rows, numbers compared by
// value (an integral REAL equals the INTEGER).
class RowDigest {
public:
    void Add(const CopyRow& row);
    std::int64_t Rows() const { return rows_; }
    bool operator==(const RowDigest& other) const { return rows_ == other.rows_ && sum_ == other.sum_; }
    bool operator!=(const RowDigest& other) const { return !(*this == other); }

private:
    std::int64_t rows_ = 0;
    std::uint64_t sum_ = 0;
};

} // namespace arsenal::data
