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

PgTableStore::PgTableStore(std::shared_ptr<PgDatabase> connection, PgTable table, PgTableShape shape)
    : connection_(std::move(connection)), table_(std::move(table)), quoted_(QuoteName(table_.name)),
      shape_(std::move(shape)) {
    TakeShape();
}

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
}

std::string PgTableStore::Written(size_t field, const Value& value, Bound& b) const {
    return b.Bind(value) + (casts_[field] == "::numeric" ? casts_[field] : "");
}

bool PgTableStore::Reshape() {
    PgTable table = connection_->Names().Resolve(table_.name);
    PgTableShape shape = connection_->Names().Shape(table);
    const PgTableShape& was = shape_;
    if (table.oid == table_.oid && shape.fields == was.fields && shape.hasDefault == was.hasDefault &&
        shape.textCompare == was.textCompare && shape.types == was.types && shape.key == was.key &&
        shape.keyTypes == was.keyTypes && shape.readOnlyReason == was.readOnlyReason) {
        return false;
    }
    if (shape.key.empty() || shape.fields.empty()) {
        throw EDatabaseError("Таблица " + Quoted(table_.name) + " " + connection_->Where() +
                                 " изменилась так, что её строки больше нельзя отличить одну от другой: откройте её "
                                 "заново.",
                             EDatabaseError::Kind::Missing);
    }
    table_ = std::move(table);
    shape_ = std::move(shape);
    TakeShape();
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

std::string PgTableStore::Where(Bound& b, const std::string& extra) const {
    std::string where = FilterSql(PgSql(), filter_, shape_.fields, columns_, b.Binder());
    if (!extra.empty()) {
        where += (where.empty() ? "" : " AND ") + extra;
    }
    return where.empty() ? "" : " WHERE " + where;
}

std::string PgTableStore::OrderBy(bool reverse) const {
    return OrderSql(PgSql(), order_, columns_, keyColumns_, reverse);
}

std::optional<std::vector<SeekColumn>> PgTableStore::SeekFrom(const RowKey& key) {
    Row values;
    if (!order_.empty()) {
        Bound b;
        std::string list;
        for (const OrderField& f : order_) {
            list += (list.empty() ? "" : ", ") + columns_[static_cast<size_t>(f.field)];
        }
        const std::string where = KeyCompare("=", key, b);
        b.sql = "SELECT " + list + " FROM " + quoted_ + " WHERE " + where;
        Result r = Db().Exec(b.sql, b.params);
        if (r.RowCount() == 0) {
            return std::nullopt;
        }
        for (size_t i = 0; i < order_.size(); ++i) {
            values.push_back(r.ValueAt(0, static_cast<int>(i)));
        }
    }
    return SeekColumns(PgSql(), order_, columns_, values, keyColumns_, key);
}

std::string PgTableStore::KeyCompare(const char* op, const RowKey& key, Bound& b) const {
    return KeyCompareSql(keyColumns_, op, key, b.Binder());
}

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
}

CountedRows PgTableStore::Count() {
    Bound b;
    CountedRows counted;
    if (filter_.Empty() && order_.empty() && shape_.integerKey) {
        // One statement, one snapshot: the count and the ends of the keys agree.
        const std::string k = QuoteName(shape_.key[0]);
        Result r = Db().Exec("SELECT count(*), min(" + k + "), max(" + k + ") FROM " + quoted_);
        counted.rows = r.Integer(0, 0);
        if (counted.rows > 0) {
            counted.keyRange = std::make_pair(r.Integer(0, 1), r.Integer(0, 2));
        }
        return counted;
    }
    b.sql = "SELECT count(*) FROM " + quoted_ + Where(b);
    counted.rows = Db().Exec(b.sql, b.params).Integer(0, 0);
    return counted;
}

std::vector<RowKey> PgTableStore::Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) {
    Bound b;
    b.sql = "SELECT " + keyList_ + " FROM " + quoted_ + Where(b) + OrderBy(fromEnd);
    b.sql += " LIMIT " + b.Bind(Param(std::to_string(limit))) + " OFFSET " + b.Bind(Param(std::to_string(offset)));
    return KeysOf(Db().Exec(b.sql, b.params));
}

void PgTableStore::Seeking(const SeekParts& seek, const Bound& range, bool reverse, const std::string& columns,
                           const std::function<std::string(Bound&)>& also, std::int64_t limit,
                           const std::function<void(const Result&, int)>& each) {
    ReadSeekParts(seek, limit, [&](const std::string& part, std::int64_t left) {
        // The NULL rows' part names none of the seek's values, and the server refuses a value that
        // no marker names.
        Bound b = &part == &seek.nulls ? Bound{} : range;
        const std::string where = Where(b, also ? part + " AND " + also(b) : part);
        b.sql = "SELECT " + columns + " FROM " + quoted_ + where + OrderBy(reverse) + " LIMIT " +
                b.Bind(Param(std::to_string(left)));
        const Result r = Db().Exec(b.sql, b.params);
        for (int i = 0; i < r.RowCount(); ++i) {
            each(r, i);
        }
        return static_cast<std::int64_t>(r.RowCount());
    });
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
    Bound range;
    const SeekParts seek = SeekConditions(*from, before, range.Binder());
    Seeking(seek, range, before, columns, {}, limit, each);
}

std::vector<RowKey> PgTableStore::KeysNear(const RowKey& key, std::int64_t limit, bool before) {
    std::vector<RowKey> keys;
    Near(key, before, keyList_, limit, [&](const Result& r, int row) { keys.push_back(KeyOf(r, row)); });
    return keys;
}

std::optional<RowKey> PgTableStore::FindKey(int field, const std::string& text, const RowKey& from, bool backward) {
    Bound range;
    SeekParts seek{"1 = 1", {}};
    if (!from.Empty()) {
        if (from.parts.size() != shape_.key.size()) {
            return std::nullopt;
        }
        const std::optional<std::vector<SeekColumn>> start = SeekFrom(from);
        if (!start) {
            return std::nullopt;
        }
        seek = SeekConditions(*start, backward, range.Binder());
    }
    // Markers are numbered as they are bound, in any order of the text.
    const size_t f = static_cast<size_t>(field);
    const auto contains = [&](Bound& b) {
        return PgSql().Contains(columns_.at(f), shape_.fields.at(f), text, b.Binder());
    };
    std::optional<RowKey> found;
    Seeking(seek, range, backward, keyList_, contains, 1, [&](const Result& r, int row) { found = KeyOf(r, row); });
    return found;
}

std::vector<TableStore::KeyedRow> PgTableStore::RowsAfter(const RowKey& key, std::int64_t limit) {
    std::vector<KeyedRow> rows;
    rows.reserve(static_cast<size_t>(limit));
    const int first = static_cast<int>(shape_.key.size());
    Near(key, false, keyList_ + ", " + fieldList_, limit, [&](const Result& r, int i) {
        KeyedRow kr{KeyOf(r, i), Row(shape_.fields.size())};
        for (size_t f = 0; f < kr.row.size(); ++f) {
            kr.row[f] = r.ValueAt(i, first + static_cast<int>(f));
        }
        rows.push_back(std::move(kr));
    });
    return rows;
}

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
    Bound b;
    const std::string match = PgSql().KeyIn(columns, wantedKeys, b.Binder());
    b.sql = "SELECT " + keyList_ + ", " + fieldList_ + " FROM " + quoted_ + " WHERE " + match;
    Result r = Db().Exec(b.sql, b.params);
    const int first = static_cast<int>(shape_.key.size());
    std::unordered_multimap<std::string, size_t> wanted;
    auto text = [](const RowKey& key) {
        std::string t;
        for (const Value& v : key.parts) {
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
    Bound b;
    b.sql = "SELECT 1 FROM " + quoted_ + " WHERE " + KeyCompare("=", key, b);
    return Db().Exec(b.sql, b.params).RowCount() > 0;
}

bool PgTableStore::Selected(const RowKey& key) {
    if (key.parts.size() != shape_.key.size()) {
        return false;
    }
    Bound b;
    const std::string where = Where(b, KeyCompare("=", key, b));
    b.sql = "SELECT 1 FROM " + quoted_ + where;
    return Db().Exec(b.sql, b.params).RowCount() > 0;
}

std::int64_t PgTableStore::PositionOf(const RowKey& key) {
    if (!Selected(key)) {
        return -1;
    }
    // The rows before it, counted from its values: no row is numbered or sorted.
    const std::optional<std::vector<SeekColumn>> from = SeekFrom(key);
    if (!from) {
        return -1;
    }
    Bound b;
    const SeekParts seek = SeekConditions(*from, true, b.Binder());
    b.sql = SeekCountSql(quoted_, seek, [&](const std::string& part) { return Where(b, part); });
    return Db().Exec(b.sql, b.params).Integer(0, 0);
}

} // namespace arsenal::data::pg
