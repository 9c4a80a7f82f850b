/*
 * Serves one table to the keyset cursor: counts, pages of keys, rows for given keys, searches and
 * positions. sql_ writes the SQL for the current shape, filter and order, statements_ hands out
 * prepared statements by their text, and BindAll fills in the values before the first step. Moves
 * from a row go through SeekFrom, which turns its key into the values the order compares. shape_,
 * the texts derived from it, the selection and the statements must change together, which
 * TakeShape, Select and Reshape see to.
 */
#include "data/sqlite/SqliteTableStore.h"

#include "core/Text.h"
#include "data/Messages.h"
#include "data/OrderSeek.h"
#include "data/SelectionSql.h"
#include "data/sqlite/FileSoundness.h"
#include "data/sqlite/SqliteDialect.h"

#include <algorithm>
#include <functional>

namespace arsenal::data::sqlite {

// sql_ starts without a table because it needs the quoted names, which TakeShape works out from
// shape_.
SqliteTableStore::SqliteTableStore(std::shared_ptr<SqliteConnection> connection, std::string table, TableShape shape)
    : connection_(std::move(connection)), table_(std::move(table)), quoted_(QuoteName(table_)),
      shape_(std::move(shape)), sql_(SqliteSql(), {}, {}), statements_(connection_->Handle(), connection_->Source()) {
    TakeShape();
}

// Rebuilds everything derived from shape_. The new sql_ has been given no filter or order, so a
// caller that had a selection must call Select afterwards.
void SqliteTableStore::TakeShape() {
    key_.clear();
    for (const std::string& k : shape_.key) {
        key_.push_back(SqliteSql().Name(k));
    }
    columns_.clear();
    for (const FieldDef& f : shape_.fields) {
        columns_.push_back(SqliteSql().Name(f.name));
    }
    keyList_ = Join(key_, ", ");
    sql_ = TableSql(SqliteSql(), {quoted_, key_, columns_, Join(columns_, ", ")}, shape_.fields);
}

bool SqliteTableStore::Reshape() {
    TableShape shape = ReadTableShape(Handle(), Path(), table_);
    if (shape.fields == shape_.fields && shape.hasDefault == shape_.hasDefault && shape.key == shape_.key &&
        shape.rowidKey == shape_.rowidKey && shape.unique == shape_.unique &&
        shape.readOnlyReason == shape_.readOnlyReason) {
        return false;
    }
    // Checked before shape_ is replaced, so that on this failure the store still has its former
    // shape and texts.
    if (shape.key.empty() || shape.fields.empty()) {
        throw EDatabaseError("Таблица " + messages::Quoted(table_) + " в файле " + messages::Quoted(Path()) +
                                 " изменилась так, что её строки больше нельзя отличить одну от другой: откройте её "
                                 "заново.",
                             EDatabaseError::Kind::Missing);
    }
    shape_ = std::move(shape);
    TakeShape();
    // Drops the filter and order along with the statements prepared for the old shape; a result of
    // true tells the caller that this has happened.
    Select({}, {});
    return true;
}

std::string SqliteTableStore::ReadOnlyReason() const {
    // The connection's reason goes first, as it holds for every table in the file.
    return connection_->ReadOnlyReason().empty() ? shape_.readOnlyReason : connection_->ReadOnlyReason();
}

std::string SqliteTableStore::KeyCompare(const char* op, const RowKey& key, Bindings& b) const {
    return KeyCompareSql(key_, op, key, b.Binder());
}

RowKey SqliteTableStore::ReadKey(const Statement& s, int first) const {
    RowKey key;
    key.parts.reserve(shape_.key.size());
    for (size_t i = 0; i < shape_.key.size(); ++i) {
        key.parts.push_back(s.Column(first + static_cast<int>(i)));
    }
    return key;
}

std::vector<RowKey> SqliteTableStore::ReadKeys(Statement& s) {
    std::vector<RowKey> keys;
    while (s.Step()) {
        keys.push_back(ReadKey(s, 0));
    }
    return keys;
}

void SqliteTableStore::BindAll(Statement& s, const SqlStatement& statement) {
    for (size_t i = 0; i < statement.values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] goes to ?1.
        s.Bind(static_cast<int>(i + 1), statement.values[i]);
    }
}

void SqliteTableStore::Select(const RowFilter& filter, const RowOrder& order) {
    filter_ = filter;
    order_ = order;
    sql_.Select(filter, order);
    // The statements kept so far belong to the former selection's texts.
    statements_.Clear();
}

CountedRows SqliteTableStore::Count() {
    CountedRows counted;
    {
        const SqlStatement count = sql_.Count();
        auto c = statements_.Get(count.sql);
        BindAll(*c, count);
        c->Step();
        counted.rows = c->ColumnInteger(0);
    }
    // The range is given only for the whole table in rowid order. An empty table is left out, as
    // its min() and max() are NULL. Keys 1, 2 and 5 give 3 rows and the range 1 to 5.
    if (shape_.rowidKey && filter_.Empty() && order_.empty() && counted.rows > 0) {
        // Two queries: SQLite answers a lone min() or max() from the b-tree's edge, but scans the
        // whole table for both in one.
        auto lo = statements_.Get("SELECT min(" + keyList_ + ") FROM " + quoted_);
        auto hi = statements_.Get("SELECT max(" + keyList_ + ") FROM " + quoted_);
        lo->Step();
        hi->Step();
        counted.keyRange = std::make_pair(lo->ColumnInteger(0), hi->ColumnInteger(0));
    }
    return counted;
}

std::vector<RowKey> SqliteTableStore::Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) {
    const SqlStatement keys = sql_.Keys(offset, limit, fromEnd);
    auto s = statements_.Get(keys.sql);
    BindAll(*s, keys);
    return ReadKeys(*s);
}

std::optional<std::vector<SeekColumn>> SqliteTableStore::SeekFrom(const RowKey& key) {
    Row values;
    // An order by the key alone needs no reading: the key itself says where to start. Otherwise
    // the row's values in the ordered columns are read first.
    if (const std::optional<SqlStatement> read = sql_.OrderValues(key)) {
        auto s = statements_.Get(read->sql);
        BindAll(*s, *read);
        // The row is gone, so its place in the order is unknown.
        if (!s->Step()) {
            return std::nullopt;
        }
        for (size_t i = 0; i < order_.size(); ++i) {
            values.push_back(s->Column(static_cast<int>(i)));
        }
    }
    return sql_.SeekFrom(values, key);
}

// Calls `each` for at most `limit` rows next to the key. The search comes in several statements,
// run in turn until enough rows are found. If the key's row can no longer be placed, nothing is
// called and the result looks like the edge of the table.
void SqliteTableStore::Near(const RowKey& key, bool before, const std::string& columns, std::int64_t limit,
                            const std::function<void(Statement&)>& each) {
    const std::optional<std::vector<SeekColumn>> from = SeekFrom(key);
    if (!from) {
        return;
    }
    std::int64_t given = 0;
    for (SqlStatement& part : sql_.Near(*from, before, columns, limit)) {
        if (given >= limit) {
            break;
        }
        // The last value of each part is its row limit, lowered by what earlier parts gave: with a
        // limit of 10 and 4 rows found, the next part may give 6.
        part.values.back() = Value::FromInteger(limit - given);
        auto s = statements_.Get(part.sql);
        BindAll(*s, part);
        while (s->Step()) {
            each(*s);
            ++given;
        }
    }
}

std::vector<RowKey> SqliteTableStore::KeysNear(const RowKey& key, std::int64_t limit, bool before) {
    std::vector<RowKey> keys;
    Near(key, before, sql_.KeyList(), limit, [&](Statement& s) { keys.push_back(ReadKey(s, 0)); });
    return keys;
}

std::vector<TableStore::KeyedRow> SqliteTableStore::RowsAfter(const RowKey& key, std::int64_t limit) {
    std::vector<KeyedRow> rows;
    rows.reserve(static_cast<size_t>(limit));
    // Columns come with the key's parts first and the fields after them: with a key of two parts,
    // field 0 is column 2.
    const int first = static_cast<int>(shape_.key.size());
    Near(key, false, sql_.KeyAndFields(), limit, [&](Statement& s) {
        KeyedRow r{ReadKey(s, 0), Row(shape_.fields.size())};
        for (size_t f = 0; f < r.row.size(); ++f) {
            r.row[f] = s.Column(first + static_cast<int>(f));
        }
        rows.push_back(std::move(r));
    });
    return rows;
}

std::optional<RowKey> SqliteTableStore::FindKey(int field, const std::string& text, const std::vector<Value>& orValues,
                                                const RowKey& from, bool backward) {
    std::optional<std::vector<SeekColumn>> start;
    // An empty `from` means a search with no starting row; a key whose row has gone means no
    // search at all.
    if (!from.Empty()) {
        start = SeekFrom(from);
        if (!start) {
            return std::nullopt;
        }
    }
    // The parts are tried in the order given and the first row found is the answer, so later parts
    // are not run.
    for (const SqlStatement& part : sql_.Find(field, text, orValues, start ? &*start : nullptr, backward)) {
        auto s = statements_.Get(part.sql);
        BindAll(*s, part);
        if (s->Step()) {
            return ReadKey(*s, 0);
        }
    }
    return std::nullopt;
}

std::vector<std::optional<Row>> SqliteTableStore::Rows(const std::vector<RowKey>& keys) {
    // The result has one place for each key, in the same order. Empty keys and rows not found stay
    // without a value: for keys 5, empty, 7 the places asked are 0 and 2.
    std::vector<std::optional<Row>> rows(keys.size());
    std::vector<size_t> asked;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].Empty()) {
            asked.push_back(i);
        }
    }
    // Stops here also because a look-up needs at least one key to list.
    if (asked.empty()) {
        return rows;
    }
    // One statement for the page: the file's shared lock is taken once for its rows, not once a
    // row, and let go when it ends. In the key's order a page is a run of keys, read as a range
    // (the rows in turn, as a read of the table reads them); else the keys are looked up.
    const auto integer = [&](size_t i) { return keys[i].parts.size() == 1 && keys[i].parts[0].kind == Value::Integer; };
    if (shape_.rowidKey && filter_.Empty() && order_.empty() && asked.size() > 1 &&
        std::all_of(asked.begin(), asked.end(), integer)) {
        // The keys may come in any order, so the ends are searched for: 12, 10, 11 is read as 10
        // to 12. Both results point into `asked`, whose entries are places in `keys`. Rows in the
        // range that nobody asked for are dropped by Matched.
        const auto [low, high] = std::minmax_element(asked.begin(), asked.end(), [&](size_t x, size_t y) {
            return keys[x].parts[0].integer < keys[y].parts[0].integer;
        });
        const SqlStatement range = sql_.RowsBetween(keys[*low].parts[0], keys[*high].parts[0]);
        auto s = statements_.Get(range.sql);
        BindAll(*s, range);
        return Matched(*s, keys, asked);
    }
    std::vector<KeyColumn> key;
    for (const std::string& k : key_) {
        key.push_back({k, {}});
    }
    std::vector<const RowKey*> wanted;
    for (size_t i : asked) {
        wanted.push_back(&keys[i]);
    }
    const SqlStatement read = sql_.Rows(key, wanted);
    auto s = statements_.Get(read.sql);
    BindAll(*s, read);
    return Matched(*s, keys, asked);
}

// Puts the rows read into the places of their keys, whatever order they come in. A row whose key
// was not asked for finds no place and is passed over.
std::vector<std::optional<Row>> SqliteTableStore::Matched(Statement& s, const std::vector<RowKey>& keys,
                                                          const std::vector<size_t>& asked) {
    std::vector<std::optional<Row>> rows(keys.size());
    const int first = static_cast<int>(shape_.key.size());
    size_t next = 0; // the rows come in the keys' order as a rule: the search for each starts there
    while (s.Step()) {
        const RowKey key = ReadKey(s, 0);
        // Starts after the last match and wraps round, so rows in the keys' order take one
        // comparison each, while another order still tries every place.
        for (size_t tried = 0; tried < asked.size(); ++tried) {
            const size_t i = asked[(next + tried) % asked.size()];
            if (!rows[i] && keys[i] == key) {
                Row row(shape_.fields.size());
                for (size_t f = 0; f < row.size(); ++f) {
                    row[f] = s.Column(first + static_cast<int>(f));
                }
                rows[i] = std::move(row);
                next = (next + tried + 1) % asked.size();
                break;
            }
        }
    }
    // A damaged table may give one key to two rows, which the file reads as one: each place asking
    // for that key shows the row read for it, as a look-up by the key would.
    for (size_t i : asked) {
        // This also serves a key asked for twice: for 7, 7 the single row fills the first place
        // and is copied to the second.
        for (size_t j = 0; !rows[i] && j < asked.size(); ++j) {
            if (rows[asked[j]] && keys[asked[j]] == keys[i]) {
                rows[i] = rows[asked[j]];
            }
        }
    }
    return rows;
}

void SqliteTableStore::CheckShortRead() {
    CheckIndexCounts(Handle(), table_, Path());
}

bool SqliteTableStore::Exists(const RowKey& key) {
    const SqlStatement exists = sql_.Exists(key);
    auto s = statements_.Get(exists.sql);
    BindAll(*s, exists);
    // The step is the answer: a row came back or none did.
    return s->Step();
}

bool SqliteTableStore::Selected(const RowKey& key) {
    if (key.Empty()) {
        return false;
    }
    const SqlStatement selected = sql_.Selected(key);
    auto s = statements_.Get(selected.sql);
    BindAll(*s, selected);
    return s->Step();
}

std::int64_t SqliteTableStore::PositionOf(const RowKey& key) {
    // Must come first: RowsBefore only compares values, so it would give a number even for a row
    // the filter leaves out.
    if (!Selected(key)) {
        return -1;
    }
    // The rows before it, counted from its values: no row is numbered or sorted.
    const std::optional<std::vector<SeekColumn>> from = SeekFrom(key);
    // The row can vanish between the two reads; it then has no position either.
    if (!from) {
        return -1;
    }
    // The number of rows before it is its position counted from 0: the first row gives 0, a row
    // with four before it gives 4.
    const SqlStatement before = sql_.RowsBefore(*from);
    auto s = statements_.Get(before.sql);
    BindAll(*s, before);
    s->Step();
    return s->ColumnInteger(0);
}

} // namespace arsenal::data::sqlite
