/*
 * Reads one PostgreSQL table by key: counts, keys, rows, searches and positions. TakeShape turns
 * the table's shape into quoted names and casts and builds sql_ from them; Select gives sql_ the
 * filter and order, and Run binds and executes the statements it makes. Reading around a row
 * starts in SeekFrom, which turns a key into a place in the order. Reshape adopts a changed table
 * and drops the selection, so Select must be called again to restore one.
 */
#include "data/pg/PgTableStore.h"

#include "core/Text.h"
#include "data/Messages.h"
#include "data/OrderSeek.h"
#include "data/RowConflict.h"
#include "data/SelectionSql.h"
#include "data/pg/PgDialect.h"
#include "data/pg/PgWriteRefusal.h"
#include "data/pg/StatementText.h"

#include <unordered_map>

namespace arsenal::data::pg {

namespace {

using messages::Quoted;

} // namespace

// The name is quoted from table_, because the parameter has been moved from by then; this relies
// on table_ being declared before quoted_.
PgTableStore::PgTableStore(std::shared_ptr<PgDatabase> connection, PgTable table, PgTableShape shape)
    : connection_(std::move(connection)), table_(std::move(table)), quoted_(QuoteName(table_.name)),
      shape_(std::move(shape)), sql_(PgSql(), {}, {}) {
    TakeShape();
}

// Rebuilds the lists that run parallel to shape_.fields, and must be called whenever shape_ is
// replaced. For an integer id, a money price and a json doc compared as text, fieldList_ reads id,
// price::numeric, doc, while columns_ holds id, price::numeric and doc::text.
void PgTableStore::TakeShape() {
    keyColumns_.clear();
    for (size_t k = 0; k < shape_.key.size(); ++k) {
        keyColumns_.push_back(QuoteName(shape_.key[k]));
    }
    keyList_ = Join(keyColumns_, ", ");
    columns_.clear();
    casts_.clear();
    fieldList_.clear();
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        const std::string name = QuoteName(shape_.fields[i].name);
        // money goes through numeric both ways: exact, and the same text under any lc_monetary.
        const bool money = shape_.types[i] == "money";
        fieldList_ += (i ? ", " : "") + name + (money ? "::numeric" : "");
        // A type without ordinary comparison (json, arrays) is ordered and compared as its text.
        casts_.push_back(money ? "::numeric" : shape_.textCompare[i] ? "::text" : "");
        columns_.push_back(name + casts_.back());
    }
    sql_ = TableSql(PgSql(), {quoted_, keyColumns_, columns_, fieldList_}, shape_.fields);
}

Result PgTableStore::Run(const SqlStatement& statement) {
    std::vector<Param> params;
    params.reserve(statement.values.size());
    for (const Value& v : statement.values) {
        params.push_back(ParamFromValue(v));
    }
    return Db().Exec(statement.sql, params);
}

// Only the money cast is applied, so $3 becomes $3::numeric, which PostgreSQL converts on
// assignment. A ::text cast is left off: a text expression cannot be assigned to a json column,
// while a bare marker takes the column's type.
std::string PgTableStore::Written(size_t field, const Value& value, Bound& b) const {
    return b.Bind(value) + (casts_[field] == "::numeric" ? casts_[field] : "");
}

// Returns false and leaves the selection alone when the table is as it was. A different oid counts
// as a change even with equal columns, since the name then stands for another table.
bool PgTableStore::Reshape() {
    PgTable table = connection_->Names().Resolve(table_.name);
    PgTableShape shape = connection_->Names().Shape(table);
    const PgTableShape& was = shape_;
    if (table.oid == table_.oid && shape.fields == was.fields && shape.hasDefault == was.hasDefault &&
        shape.textCompare == was.textCompare && shape.types == was.types && shape.key == was.key &&
        shape.keyTypes == was.keyTypes && shape.readOnlyReason == was.readOnlyReason) {
        return false;
    }
    // Checked before a member is changed, so the old shape stays in use when this throws.
    if (shape.key.empty() || shape.fields.empty()) {
        throw EDatabaseError("Таблица " + Quoted(table_.name) + " " + connection_->Where() +
                                 " изменилась так, что её строки больше нельзя отличить одну от другой: откройте её "
                                 "заново.",
                             EDatabaseError::Kind::Missing);
    }
    table_ = std::move(table);
    shape_ = std::move(shape);
    TakeShape();
    // TakeShape has just built an sql_ without a selection, and these must agree with it, since
    // Count and SeekFrom read them directly.
    filter_ = {};
    order_ = {};
    // Nothing is in doubt here: the dataset posted what it had before asking.
    insertInDoubt_.reset();
    updateInDoubt_.reset();
    deleteInDoubt_.reset();
    return true;
}

std::string PgTableStore::ReadOnlyReason() const {
    const std::string reason = connection_->ReadOnlyReason();
    return reason.empty() ? shape_.readOnlyReason : reason;
}

void PgTableStore::CheckWritable() const {
    const std::string reason = ReadOnlyReason();
    if (!reason.empty()) {
        throw EDatabaseError(reason, EDatabaseError::Kind::ReadOnly);
    }
}

// Reads the row's current order values and joins them with the key. When OrderValues gives no
// statement, the key alone is the place and the server is not asked, so a missing row goes
// unnoticed here.
std::optional<std::vector<SeekColumn>> PgTableStore::SeekFrom(const RowKey& key) {
    Row values;
    if (const std::optional<SqlStatement> read = sql_.OrderValues(key)) {
        Result r = Run(*read);
        if (r.RowCount() == 0) {
            return std::nullopt;
        }
        for (size_t i = 0; i < order_.size(); ++i) {
            values.push_back(r.ValueAt(0, static_cast<int>(i)));
        }
    }
    return sql_.SeekFrom(values, key);
}

std::string PgTableStore::KeyCompare(const char* op, const RowKey& key, Bound& b) const {
    return KeyCompareSql(keyColumns_, op, key, b.Binder());
}

// Each condition begins with AND, so the text can follow a key comparison directly; it is empty
// when no field is marked. The cast goes on both sides because json has no equality operator.
std::string PgTableStore::SameAs(const Row& values, const std::vector<bool>& compared, Bound& b) const {
    std::string out;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (!compared[i]) {
            continue;
        }
        out += " AND " + PgSql().SameAs(columns_[i], b.Bind(values[i]) + casts_[i]);
    }
    return out;
}

// The key is taken from the first result columns, so a statement read through here must select the
// key columns first, in the shape's order.
RowKey PgTableStore::KeyOf(const Result& r, int row) const {
    RowKey key;
    for (size_t k = 0; k < shape_.key.size(); ++k) {
        key.parts.push_back(r.ValueAt(row, static_cast<int>(k)));
    }
    return key;
}

std::vector<RowKey> PgTableStore::KeysOf(const Result& r) const {
    std::vector<RowKey> keys;
    keys.reserve(static_cast<size_t>(r.RowCount()));
    for (int i = 0; i < r.RowCount(); ++i) {
        keys.push_back(KeyOf(r, i));
    }
    return keys;
}

void PgTableStore::Select(const RowFilter& filter, const RowOrder& order) {
    filter_ = filter;
    order_ = order;
    sql_.Select(filter, order);
}

// An unfiltered, unordered selection over an integer key also gets its key range: keys 2, 3 and 9
// give 3 rows and the range 2 to 9. Otherwise keyRange stays unset.
CountedRows PgTableStore::Count() {
    CountedRows counted;
    if (filter_.Empty() && order_.empty() && shape_.integerKey) {
        // One statement, one snapshot: the count and the ends of the keys agree.
        const std::string k = QuoteName(shape_.key[0]);
        Result r = Db().Exec("SELECT count(*), min(" + k + "), max(" + k + ") FROM " + quoted_);
        counted.rows = r.Integer(0, 0);
        // min and max are NULL over an empty table, so they are read only when there are rows.
        if (counted.rows > 0) {
            counted.keyRange = std::make_pair(r.Integer(0, 1), r.Integer(0, 2));
        }
        return counted;
    }
    counted.rows = Run(sql_.Count()).Integer(0, 0);
    return counted;
}

std::vector<RowKey> PgTableStore::Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) {
    return KeysOf(Run(sql_.Keys(offset, limit, fromEnd)));
}

void PgTableStore::Near(const RowKey& key, bool before, const std::string& columns, std::int64_t limit,
                        const std::function<void(const Result&, int)>& each) {
    if (key.parts.size() != shape_.key.size()) {
        return;
    }
    const std::optional<std::vector<SeekColumn>> from = SeekFrom(key);
    if (!from) {
        return;
    }
    std::int64_t given = 0;
    for (SqlStatement& part : sql_.Near(*from, before, columns, limit)) {
        if (given >= limit) {
            break;
        }
        // The last value of a part is its row limit, lowered to what is still wanted: with a limit
        // of 10 and 4 rows given, the next part asks for 6.
        part.values.back() = Value::FromInteger(limit - given);
        const Result r = Run(part);
        for (int i = 0; i < r.RowCount(); ++i, ++given) {
            each(r, i);
        }
    }
}

std::vector<RowKey> PgTableStore::KeysNear(const RowKey& key, std::int64_t limit, bool before) {
    std::vector<RowKey> keys;
    Near(key, before, sql_.KeyList(), limit, [&](const Result& r, int row) { keys.push_back(KeyOf(r, row)); });
    return keys;
}

// An empty `from` sets no starting row; one with the wrong number of parts finds nothing. The
// statements run in turn and the first row returned ends the search, so their order decides which
// match wins.
std::optional<RowKey> PgTableStore::FindKey(int field, const std::string& text, const std::vector<Value>& orValues,
                                            const RowKey& from, bool backward) {
    std::optional<std::vector<SeekColumn>> start;
    if (!from.Empty()) {
        if (from.parts.size() != shape_.key.size()) {
            return std::nullopt;
        }
        start = SeekFrom(from);
        if (!start) {
            return std::nullopt;
        }
    }
    for (const SqlStatement& part : sql_.Find(field, text, orValues, start ? &*start : nullptr, backward)) {
        const Result r = Run(part);
        if (r.RowCount()) {
            return KeyOf(r, 0);
        }
    }
    return std::nullopt;
}

std::vector<TableStore::KeyedRow> PgTableStore::RowsAfter(const RowKey& key, std::int64_t limit) {
    std::vector<KeyedRow> rows;
    rows.reserve(static_cast<size_t>(limit));
    const int first = static_cast<int>(shape_.key.size());
    Near(key, false, sql_.KeyAndFields(), limit, [&](const Result& r, int i) {
        KeyedRow kr{KeyOf(r, i), Row(shape_.fields.size())};
        for (size_t f = 0; f < kr.row.size(); ++f) {
            kr.row[f] = r.ValueAt(i, first + static_cast<int>(f));
        }
        rows.push_back(std::move(kr));
    });
    return rows;
}

// Gives one slot per asked key, in the order asked. A slot stays empty when its key has the wrong
// number of parts or no row came back for it. The server may return rows in any order, as they are
// matched by key.
std::vector<std::optional<Row>> PgTableStore::Rows(const std::vector<RowKey>& keys) {
    std::vector<std::optional<Row>> rows(keys.size());
    std::vector<size_t> asked;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].parts.size() == shape_.key.size()) {
            asked.push_back(i);
        }
    }
    if (asked.empty()) {
        return rows;
    }
    std::vector<KeyColumn> columns;
    for (size_t k = 0; k < shape_.key.size(); ++k) {
        columns.push_back({keyColumns_[k], shape_.keyTypes[k]});
    }
    std::vector<const RowKey*> wantedKeys;
    for (size_t i : asked) {
        wantedKeys.push_back(&keys[i]);
    }
    Result r = Run(sql_.Rows(columns, wantedKeys));
    const int first = static_cast<int>(shape_.key.size());
    // A multimap, because the same key may be asked for twice and each slot needs its own copy of
    // the row.
    std::unordered_multimap<std::string, size_t> wanted;
    auto text = [](const RowKey& key) {
        std::string t;
        for (const Value& v : key.parts) {
            // Without the separator the keys (1, 23) and (12, 3) would both read 123. A key is
            // matched only if it gives the same text as the one read back.
            t += ParamFromValue(v).value_or("") + '\x1f';
        }
        return t;
    };
    for (size_t i : asked) {
        wanted.emplace(text(keys[i]), i);
    }
    for (int row = 0; row < r.RowCount(); ++row) {
        auto range = wanted.equal_range(text(KeyOf(r, row)));
        for (auto it = range.first; it != range.second; ++it) {
            Row values(shape_.fields.size());
            for (size_t f = 0; f < shape_.fields.size(); ++f) {
                values[f] = r.ValueAt(row, first + static_cast<int>(f));
            }
            rows[it->second] = std::move(values);
        }
    }
    return rows;
}

bool PgTableStore::Exists(const RowKey& key) {
    return Run(sql_.Exists(key)).RowCount() > 0;
}

bool PgTableStore::Selected(const RowKey& key) {
    if (key.parts.size() != shape_.key.size()) {
        return false;
    }
    return Run(sql_.Selected(key)).RowCount() > 0;
}

// Positions count from zero: a row with three before it is at 3.
std::int64_t PgTableStore::PositionOf(const RowKey& key) {
    if (!Selected(key)) {
        return -1;
    }
    // The rows before it, counted from its values: no row is numbered or sorted.
    const std::optional<std::vector<SeekColumn>> from = SeekFrom(key);
    // The row may have been deleted since Selected found it.
    if (!from) {
        return -1;
    }
    return Run(sql_.RowsBefore(*from)).Integer(0, 0);
}

} // namespace arsenal::data::pg
