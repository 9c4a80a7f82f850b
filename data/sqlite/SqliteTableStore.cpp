#include "data/sqlite/SqliteTableStore.h"

#include "core/Text.h"
#include "data/Messages.h"
#include "data/OrderSeek.h"
#include "data/RowConflict.h"
#include "data/sqlite/FileSoundness.h"
#include "data/sqlite/PendingReads.h"
#include "data/sqlite/Transaction.h"
#include "data/sqlite/WriteRefusal.h"

#include <algorithm>
#include <functional>

namespace arsenal::data::sqlite {

namespace {

// The column holds the value as it was read: NULL-safe, and a BLOB compared by its bytes, as it
// was read as text.
std::string SameAsRead(const std::string& column, int parameter) {
    std::string p = "?" + std::to_string(parameter);
    return "(" + column + " IS " + p + " OR (typeof(" + column + ") = 'blob' AND CAST(" + column + " AS TEXT) IS " + p +
           "))";
}

} // namespace

SqliteTableStore::SqliteTableStore(std::shared_ptr<SqliteConnection> connection, std::string table, TableShape shape)
    : connection_(std::move(connection)), table_(std::move(table)), quoted_(QuoteName(table_)),
      shape_(std::move(shape)), statements_(connection_->Handle(), connection_->Source()) {
    TakeShape();
}

void SqliteTableStore::TakeShape() {
    keyList_ = Join(shape_.key, ", ", QuoteName);
    std::vector<std::string> names;
    for (const FieldDef& f : shape_.fields) {
        names.push_back(f.name);
    }
    fieldList_ = Join(names, ", ", QuoteName);
}

bool SqliteTableStore::Reshape() {
    TableShape shape = ReadTableShape(Handle(), Path(), table_);
    if (shape.fields == shape_.fields && shape.hasDefault == shape_.hasDefault && shape.key == shape_.key &&
        shape.rowidKey == shape_.rowidKey && shape.unique == shape_.unique &&
        shape.readOnlyReason == shape_.readOnlyReason) {
        return false;
    }
    if (shape.key.empty() || shape.fields.empty()) {
        throw EDatabaseError("Таблица " + messages::Quoted(table_) + " в файле " + messages::Quoted(Path()) +
                                 " изменилась так, что её строки больше нельзя отличить одну от другой: откройте её "
                                 "заново.",
                             EDatabaseError::Kind::Missing);
    }
    shape_ = std::move(shape);
    TakeShape();
    Select({}, {});
    return true;
}

std::string SqliteTableStore::ReadOnlyReason() const {
    return connection_->ReadOnlyReason().empty() ? shape_.readOnlyReason : connection_->ReadOnlyReason();
}

void SqliteTableStore::CheckWritable() const {
    std::string reason = ReadOnlyReason();
    if (!reason.empty()) {
        throw EDatabaseError(reason, EDatabaseError::Kind::ReadOnly);
    }
}

std::string SqliteTableStore::Where(const std::string& extra) const {
    std::string where;
    int parameter = 0;
    for (const FieldCondition& c : filter_.conditions) {
        const std::string column = QuoteName(shape_.fields[static_cast<size_t>(c.field)].name);
        std::string test;
        switch (c.test) {
        case FieldCondition::Contains:
            test = ContainsTest(c.field, "?" + std::to_string(++parameter));
            break;
        case FieldCondition::Equals:
            test = column + " = ?" + std::to_string(++parameter);
            break;
        case FieldCondition::IsEmpty:
            test = "(" + column + " IS NULL OR " + column + " = '')";
            break;
        }
        where += (where.empty() ? "" : " AND ") + test;
    }
    if (!extra.empty()) {
        where += (where.empty() ? "" : " AND ") + extra;
    }
    return where.empty() ? "" : " WHERE " + where;
}

std::string SqliteTableStore::ContainsTest(int field, const std::string& marker) const {
    const FieldDef& f = shape_.fields.at(static_cast<size_t>(field));
    return std::string(f.type == ftDateTime ? "arsenal_date_contains(" : "arsenal_contains(") + QuoteName(f.name) +
           ", " + marker + ")";
}

std::string SqliteTableStore::OrderBy(bool reverse) const {
    std::string out;
    for (const OrderField& f : order_) {
        out += QuoteName(shape_.fields[static_cast<size_t>(f.field)].name) + (f.descending != reverse ? " DESC" : "") +
               ", ";
    }
    const char* dir = reverse ? " DESC" : "";
    return " ORDER BY " + out +
           Join(shape_.key, ", ", [dir](const std::string& name) { return QuoteName(name) + dir; });
}

std::string SqliteTableStore::KeyCompare(const char* op, int first) const {
    std::string marks;
    for (size_t i = 0; i < shape_.key.size(); ++i) {
        marks += (i ? ", ?" : "?") + std::to_string(first + static_cast<int>(i));
    }
    if (shape_.key.size() == 1) {
        return keyList_ + " " + op + " " + marks;
    }
    return "(" + keyList_ + ") " + op + " (" + marks + ")";
}

void SqliteTableStore::BindFilter(Statement& s) const {
    int parameter = 0;
    for (const FieldCondition& c : filter_.conditions) {
        if (c.test != FieldCondition::IsEmpty) {
            s.Bind(++parameter, c.value);
        }
    }
}

void SqliteTableStore::BindKey(Statement& s, int first, const RowKey& key) const {
    for (size_t i = 0; i < shape_.key.size(); ++i) {
        s.Bind(first + static_cast<int>(i), i < key.parts.size() ? key.parts[i] : Value());
    }
}

void SqliteTableStore::BindRow(Statement& s, int first, const Row& row, const std::vector<bool>& compared) const {
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (compared[i]) {
            s.Bind(first + static_cast<int>(i), i < row.size() ? row[i] : Value());
        }
    }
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

void SqliteTableStore::Select(const RowFilter& filter, const RowOrder& order) {
    filter_ = filter;
    order_ = order;
    firstFree_ = 1;
    for (const FieldCondition& c : filter_.conditions) {
        firstFree_ += c.test == FieldCondition::IsEmpty ? 0 : 1;
    }
    statements_.Clear();
}

CountedRows SqliteTableStore::Count() {
    CountedRows counted;
    {
        auto c = statements_.Get("SELECT count(*) FROM " + quoted_ + Where(""));
        BindFilter(*c);
        c->Step();
        counted.rows = c->ColumnInteger(0);
    }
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
    const std::string limitMark = "?" + std::to_string(firstFree_);
    const std::string offsetMark = "?" + std::to_string(firstFree_ + 1);
    auto s = statements_.Get("SELECT " + keyList_ + " FROM " + quoted_ + Where("") + OrderBy(fromEnd) + " LIMIT " +
                             limitMark + " OFFSET " + offsetMark);
    BindFilter(*s);
    s->BindInteger(firstFree_, limit);
    s->BindInteger(firstFree_ + 1, offset);
    return ReadKeys(*s);
}

std::optional<std::vector<SeekColumn>> SqliteTableStore::SeekFrom(const RowKey& key) {
    std::vector<SeekColumn> columns;
    if (!order_.empty()) {
        std::string list;
        for (const OrderField& f : order_) {
            list += (list.empty() ? "" : ", ") + QuoteName(shape_.fields[static_cast<size_t>(f.field)].name);
        }
        auto s = statements_.Get("SELECT " + list + " FROM " + quoted_ + " WHERE " + KeyCompare("=", firstFree_));
        BindKey(*s, firstFree_, key);
        if (!s->Step()) {
            return std::nullopt;
        }
        // "+column" keeps a test out of SQLite's choice of index: an OR of tests on two indexed
        // columns would otherwise be answered by both indexes, merged in a list of every row.
        for (size_t i = 0; i < order_.size(); ++i) {
            const std::string name = QuoteName(shape_.fields[static_cast<size_t>(order_[i].field)].name);
            columns.push_back({name, order_[i].descending, s->Column(static_cast<int>(i)), true, "+" + name});
        }
    }
    for (size_t i = 0; i < shape_.key.size(); ++i) {
        const std::string name = QuoteName(shape_.key[i]);
        columns.push_back({name, false, i < key.parts.size() ? key.parts[i] : Value(), false, "+" + name});
    }
    return columns;
}

SeekParts SqliteTableStore::Seek(const std::vector<SeekColumn>& from, bool before, std::vector<Value>& bound) const {
    return SeekConditions(from, before, [&](const Value& v) {
        bound.push_back(v);
        return "?" + std::to_string(firstFree_ + static_cast<int>(bound.size()) - 1);
    });
}

void SqliteTableStore::BindSeek(Statement& s, const std::vector<Value>& bound) const {
    for (size_t i = 0; i < bound.size(); ++i) {
        s.Bind(firstFree_ + static_cast<int>(i), bound[i]);
    }
}

void SqliteTableStore::Seeking(const SeekParts& seek, const std::vector<Value>& bound, bool reverse,
                               const std::string& columns, const std::string& also,
                               const std::function<void(Statement&)>& bindAlso, std::int64_t limit,
                               const std::function<void(Statement&)>& each) {
    const int limitParameter = firstFree_ + static_cast<int>(bound.size()) + 1;
    std::int64_t given = 0;
    // The rows of the range first, then those where the first column is NULL, which come after.
    for (const std::string* part : {&seek.rows, &seek.nulls}) {
        if (part->empty() || given >= limit) {
            continue;
        }
        auto s = statements_.Get("SELECT " + columns + " FROM " + quoted_ +
                                 Where(also.empty() ? *part : *part + " AND " + also) + OrderBy(reverse) + " LIMIT ?" +
                                 std::to_string(limitParameter));
        BindFilter(*s);
        BindSeek(*s, bound);
        bindAlso(*s);
        s->BindInteger(limitParameter, limit - given);
        while (s->Step()) {
            each(*s);
            ++given;
        }
    }
}

void SqliteTableStore::Near(const RowKey& key, bool before, const std::string& columns, std::int64_t limit,
                            const std::function<void(Statement&)>& each) {
    const std::optional<std::vector<SeekColumn>> from = SeekFrom(key);
    if (!from) {
        return;
    }
    std::vector<Value> bound;
    const SeekParts seek = Seek(*from, before, bound);
    Seeking(
        seek, bound, before, columns, {}, [](Statement&) {}, limit, each);
}

std::vector<RowKey> SqliteTableStore::KeysNear(const RowKey& key, std::int64_t limit, bool before) {
    std::vector<RowKey> keys;
    Near(key, before, keyList_, limit, [&](Statement& s) { keys.push_back(ReadKey(s, 0)); });
    return keys;
}

std::vector<TableStore::KeyedRow> SqliteTableStore::RowsAfter(const RowKey& key, std::int64_t limit) {
    std::vector<KeyedRow> rows;
    rows.reserve(static_cast<size_t>(limit));
    const int first = static_cast<int>(shape_.key.size());
    Near(key, false, keyList_ + ", " + fieldList_, limit, [&](Statement& s) {
        KeyedRow r{ReadKey(s, 0), Row(shape_.fields.size())};
        for (size_t f = 0; f < r.row.size(); ++f) {
            r.row[f] = s.Column(first + static_cast<int>(f));
        }
        rows.push_back(std::move(r));
    });
    return rows;
}

std::optional<RowKey> SqliteTableStore::FindKey(int field, const std::string& text, const RowKey& from, bool backward) {
    std::vector<Value> bound;
    SeekParts seek{"1 = 1", {}};
    if (!from.Empty()) {
        const std::optional<std::vector<SeekColumn>> start = SeekFrom(from);
        if (!start) {
            return std::nullopt;
        }
        seek = Seek(*start, backward, bound);
    }
    const int textParameter = firstFree_ + static_cast<int>(bound.size());
    std::optional<RowKey> found;
    Seeking(
        seek, bound, backward, keyList_, ContainsTest(field, "?" + std::to_string(textParameter)),
        [&](Statement& s) { s.BindText(textParameter, text); }, 1, [&](Statement& s) { found = ReadKey(s, 0); });
    return found;
}

std::vector<std::optional<Row>> SqliteTableStore::Rows(const std::vector<RowKey>& keys) {
    std::vector<std::optional<Row>> rows(keys.size());
    std::vector<size_t> asked;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].Empty()) {
            asked.push_back(i);
        }
    }
    if (asked.empty()) {
        return rows;
    }
    // One statement for the page: the file's shared lock is taken once for its rows, not once a
    // row, and let go when it ends. In the key's order a page is a run of keys, read as a range
    // (the rows in turn, as a read of the table reads them); else the keys are looked up.
    const size_t width = shape_.key.size();
    const auto integer = [&](size_t i) { return keys[i].parts.size() == 1 && keys[i].parts[0].kind == Value::Integer; };
    if (shape_.rowidKey && filter_.Empty() && order_.empty() && asked.size() > 1 &&
        std::all_of(asked.begin(), asked.end(), integer)) {
        const auto [low, high] = std::minmax_element(asked.begin(), asked.end(), [&](size_t a, size_t b) {
            return keys[a].parts[0].integer < keys[b].parts[0].integer;
        });
        auto s = statements_.Get("SELECT " + keyList_ + ", " + fieldList_ + " FROM " + quoted_ + " WHERE " + keyList_ +
                                 " BETWEEN ?" + std::to_string(firstFree_) + " AND ?" + std::to_string(firstFree_ + 1) +
                                 " ORDER BY " + keyList_);
        s->BindInteger(firstFree_, keys[*low].parts[0].integer);
        s->BindInteger(firstFree_ + 1, keys[*high].parts[0].integer);
        return Matched(*s, keys, asked);
    }
    std::string list;
    for (size_t n = 0; n < asked.size(); ++n) {
        std::string marks;
        for (size_t k = 0; k < width; ++k) {
            marks += (k ? ", ?" : "?") + std::to_string(firstFree_ + static_cast<int>(n * width + k));
        }
        list += (n ? ", " : "") + (width == 1 ? marks : "(" + marks + ")");
    }
    const std::string tuple = width == 1 ? keyList_ : "(" + keyList_ + ")";
    auto s = statements_.Get("SELECT " + keyList_ + ", " + fieldList_ + " FROM " + quoted_ + " WHERE " + tuple +
                             " IN (" + (width == 1 ? list : "VALUES " + list) + ")");
    for (size_t n = 0; n < asked.size(); ++n) {
        BindKey(*s, firstFree_ + static_cast<int>(n * width), keys[asked[n]]);
    }
    return Matched(*s, keys, asked);
}

std::vector<std::optional<Row>> SqliteTableStore::Matched(Statement& s, const std::vector<RowKey>& keys,
                                                          const std::vector<size_t>& asked) {
    std::vector<std::optional<Row>> rows(keys.size());
    const int first = static_cast<int>(shape_.key.size());
    size_t next = 0; // the rows come in the keys' order as a rule: the search for each starts there
    while (s.Step()) {
        const RowKey key = ReadKey(s, 0);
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
    auto s = statements_.Get("SELECT 1 FROM " + quoted_ + " WHERE " + KeyCompare("=", firstFree_));
    BindKey(*s, firstFree_, key);
    return s->Step();
}

bool SqliteTableStore::Selected(const RowKey& key) {
    if (key.Empty()) {
        return false;
    }
    auto s = statements_.Get("SELECT 1 FROM " + quoted_ + Where(KeyCompare("=", firstFree_)));
    BindFilter(*s);
    BindKey(*s, firstFree_, key);
    return s->Step();
}

std::int64_t SqliteTableStore::PositionOf(const RowKey& key) {
    if (!Selected(key)) {
        return -1;
    }
    // The rows before it, counted from its values: no row is numbered or sorted.
    const std::optional<std::vector<SeekColumn>> from = SeekFrom(key);
    if (!from) {
        return -1;
    }
    std::vector<Value> bound;
    const SeekParts seek = Seek(*from, true, bound);
    std::string count = "(SELECT count(*) FROM " + quoted_ + Where(seek.rows) + ")";
    if (!seek.nulls.empty()) {
        count += " + (SELECT count(*) FROM " + quoted_ + Where(seek.nulls) + ")";
    }
    auto s = statements_.Get("SELECT " + count);
    BindFilter(*s);
    BindSeek(*s, bound);
    s->Step();
    return s->ColumnInteger(0);
}

void SqliteTableStore::CheckOneRow(const std::vector<RowKey>& touched, const RowKey& key, bool deleting) {
    const RowWrite write = deleting ? RowWrite::Delete : RowWrite::Update;
    if (touched.empty()) {
        throw RowConflictError(table_, "в файле \"" + Path() + "\"", write, !Exists(key));
    }
    if (touched.size() > 1) {
        // A key is unique by the table's own rules; should a damaged file break them, nothing is written.
        throw EDatabaseError("Строку таблицы \"" + table_ + "\" в файле \"" + Path() +
                                 "\" не удалось отличить от других строк: изменение не сохранено.",
                             EDatabaseError::Kind::Damaged);
    }
}

std::string SqliteTableStore::AsRead(int first, const std::vector<bool>& compared) const {
    std::string where;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (!compared[i]) {
            continue;
        }
        where += " AND " + SameAsRead(QuoteName(shape_.fields[i].name), first + static_cast<int>(i));
    }
    return where;
}

std::vector<RowKey> SqliteTableStore::Write(const std::string& sql, const std::function<void(Statement&)>& bind,
                                            const std::function<void(const std::vector<RowKey>&)>& check) {
    // A query of this program read part way would keep the write out of the file.
    PausePendingReads(Path());
    Transaction tx(Handle(), Path());
    std::vector<RowKey> touched;
    {
        auto s = statements_.Get(sql);
        bind(*s);
        touched = ReadKeys(*s);
    }
    check(touched);
    tx.Commit();
    return touched;
}

RowKey SqliteTableStore::Insert(const Row& values, const std::vector<bool>& assigned) {
    CheckWritable();
    std::vector<std::string> columns;
    std::string marks;
    std::vector<size_t> bound;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (assigned[i]) {
            columns.push_back(shape_.fields[i].name);
            marks += (bound.empty() ? "?" : ", ?") + std::to_string(bound.size() + 1);
            bound.push_back(i);
        }
    }
    CheckDecimalsKept(Path(), {table_, shape_, values, assigned, WriteKind::Insert, nullptr});
    std::string sql = "INSERT INTO " + quoted_ +
                      (bound.empty() ? std::string(" DEFAULT VALUES")
                                     : " (" + Join(columns, ", ", QuoteName) + ") VALUES (" + marks + ")") +
                      " RETURNING " + keyList_;
    try {
        std::vector<RowKey> keys = Write(
            sql,
            [&](Statement& s) {
                for (size_t b = 0; b < bound.size(); ++b) {
                    s.Bind(static_cast<int>(b + 1), values[bound[b]]);
                }
            },
            [](const std::vector<RowKey>&) {});
        return keys.empty() ? RowKey{} : keys.front();
    } catch (const EDatabaseError& e) {
        throw ExplainRefusal(Handle(), Path(), e, {table_, shape_, values, assigned, WriteKind::Insert, nullptr});
    }
}

RowKey SqliteTableStore::Update(const RowKey& key, const Row& original, const Row& values,
                                const std::vector<bool>& assigned) {
    CheckWritable();
    if (key.Empty()) {
        throw RowConflictError(table_, "в файле \"" + Path() + "\"", RowWrite::Update, true);
    }
    std::string sets;
    std::vector<size_t> bound;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (assigned[i]) {
            sets += (bound.empty() ? "" : ", ") + QuoteName(shape_.fields[i].name) + " = ?" +
                    std::to_string(bound.size() + 1);
            bound.push_back(i);
        }
    }
    if (bound.empty()) {
        return key;
    }
    const int keyParameter = static_cast<int>(bound.size()) + 1;
    const int firstOriginal = keyParameter + static_cast<int>(shape_.key.size());
    // The key and the fields this post changes are compared: another program's change to another
    // field of the row is no conflict.
    const std::string sql = "UPDATE " + quoted_ + " SET " + sets + " WHERE " + KeyCompare("=", keyParameter) +
                            AsRead(firstOriginal, assigned) + " RETURNING " + keyList_;
    // The row as it would be stored, for explaining a refusal.
    Row stored = original;
    for (size_t i : bound) {
        stored[i] = values[i];
    }
    CheckDecimalsKept(Path(), {table_, shape_, stored, assigned, WriteKind::Update, &key});
    try {
        return Write(
                   sql,
                   [&](Statement& s) {
                       for (size_t b = 0; b < bound.size(); ++b) {
                           s.Bind(static_cast<int>(b + 1), values[bound[b]]);
                       }
                       BindKey(s, keyParameter, key);
                       BindRow(s, firstOriginal, original, assigned);
                   },
                   [&](const std::vector<RowKey>& touched) { CheckOneRow(touched, key, false); })
            .front();
    } catch (const EDatabaseError& e) {
        throw ExplainRefusal(Handle(), Path(), e, {table_, shape_, stored, assigned, WriteKind::Update, &key});
    }
}

void SqliteTableStore::Delete(const RowKey& key, const Row& original) {
    CheckWritable();
    if (key.Empty()) {
        throw RowConflictError(table_, "в файле \"" + Path() + "\"", RowWrite::Delete, true);
    }
    const int firstOriginal = firstFree_ + static_cast<int>(shape_.key.size());
    // A delete compares the whole row: the clerk deletes the row as it was seen.
    const std::vector<bool> all(shape_.fields.size(), true);
    const std::string sql = "DELETE FROM " + quoted_ + " WHERE " + KeyCompare("=", firstFree_) +
                            AsRead(firstOriginal, all) + " RETURNING " + keyList_;
    try {
        Write(
            sql,
            [&](Statement& s) {
                BindKey(s, firstFree_, key);
                BindRow(s, firstOriginal, original, all);
            },
            [&](const std::vector<RowKey>& touched) { CheckOneRow(touched, key, true); });
    } catch (const EDatabaseError& e) {
        throw ExplainRefusal(Handle(), Path(), e,
                             {table_, shape_, original, std::vector<bool>(original.size()), WriteKind::Delete, &key});
    }
}

} // namespace arsenal::data::sqlite
