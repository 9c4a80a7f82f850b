#pragma once
// The statements a table store reads with (Store.h), written once for every engine over its
// dialect (Dialect.h): the count, keys by position, the row's values a seek starts from, the rows
// near a row, the next match, the position of a key, the rows of a list of keys. The store runs
// them and reads what they give, the key's columns first. The filter is written once a selection
// and its values are the first of every statement's, so that the same statement written again is
// the same text.

#include "data/Dialect.h"
#include "data/OrderSeek.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data {

// A statement's text and the values of its markers, in their order.
struct SqlStatement {
    std::string sql;
    std::vector<Value> values;
};

// Values given the dialect's markers as a statement's text is written.
class Parameters {
public:
    explicit Parameters(const Dialect& dialect, std::vector<Value> first = {})
        : dialect_(&dialect), values_(std::move(first)) {}

    std::string Bind(const Value& value) {
        values_.push_back(value);
        return dialect_->Parameter(static_cast<int>(values_.size()));
    }
    BindValue Binder() {
        return [this](const Value& value) { return Bind(value); };
    }
    SqlStatement Statement(std::string sql) const { return {std::move(sql), values_}; }

private:
    const Dialect* dialect_;
    std::vector<Value> values_;
};

// A table as its statements name it.
struct TableNames {
    std::string table;                // quoted
    std::vector<std::string> key;     // the key's columns, quoted
    std::vector<std::string> columns; // each field as it is compared and ordered, by index
    std::string read;                 // each field as it is read, separated by commas
};

class TableSql {
public:
    TableSql(const Dialect& dialect, TableNames names, std::vector<FieldDef> fields);

    void Select(const RowFilter& filter, const RowOrder& order);
    const TableNames& Names() const { return names_; }
    // The key's columns, then with every field as read: what the reads below give.
    const std::string& KeyList() const { return keyList_; }
    const std::string& KeyAndFields() const { return keyAndFields_; }

    SqlStatement Count() const;
    SqlStatement Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) const;
    // The order's fields of the row with that key; nullopt when the order has none, for the seek
    // from a row needs only its key then.
    std::optional<SqlStatement> OrderValues(const RowKey& key) const;
    // The seek from the row whose values in the order's fields are `orderValues`.
    std::vector<SeekColumn> SeekFrom(const Row& orderValues, const RowKey& key) const;
    // `columns` of up to `limit` rows after (with `before`, before) the seek's row in the order
    // (reversed with `before`): one statement for each part of the seek (SeekConditions: the range,
    // then the rows whose first column is NULL), run in turn. The last value of each is its limit,
    // to be lowered by the rows the parts before it gave.
    std::vector<SqlStatement> Near(const std::vector<SeekColumn>& from, bool before, const std::string& columns,
                                   std::int64_t limit) const;
    // The key of the first row after (`backward`: before) the seek's row, or from the end when
    // `from` is null, whose field contains `text` as the grid shows it or is one of `orValues`:
    // the parts in turn, each giving one row at most, until one gives it.
    std::vector<SqlStatement> Find(int field, const std::string& text, const std::vector<Value>& orValues,
                                   const std::vector<SeekColumn>* from, bool backward) const;
    // The number of rows the selection holds before the seek's row.
    SqlStatement RowsBefore(const std::vector<SeekColumn>& from) const;
    // A row with that key: in the selection, or (`Exists`) in the table.
    SqlStatement Selected(const RowKey& key) const;
    SqlStatement Exists(const RowKey& key) const;
    // The rows of the keys, in any order, the key's columns `key` describes.
    SqlStatement Rows(const std::vector<KeyColumn>& key, const std::vector<const RowKey*>& keys) const;
    // The rows whose lone integer key runs from `low` to `high`, in the key's order.
    SqlStatement RowsBetween(const Value& low, const Value& high) const;

private:
    Parameters Filtered() const { return Parameters(*dialect_, filterValues_); }
    // " WHERE <filter> AND <extra>", or what of it there is.
    std::string Where(const std::string& extra) const;
    std::string OrderBy(bool reverse) const;
    // The seek's parts, each with the values of its statement so far: the filter's and the range's
    // for the range, the filter's alone for the NULL rows, whose part binds none (the server
    // refuses a value that no marker names).
    struct Seek {
        SeekParts parts;
        Parameters rows;
        Parameters nulls;
    };
    Seek Parts(const std::vector<SeekColumn>& from, bool before) const;

    const Dialect* dialect_;
    TableNames names_;
    std::vector<FieldDef> fields_;
    std::string keyList_;
    std::string keyAndFields_;
    RowOrder order_;
    std::string filterSql_;
    std::vector<Value> filterValues_;
};

} // namespace arsenal::data
