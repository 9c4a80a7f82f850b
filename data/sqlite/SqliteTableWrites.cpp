// The writes of SqliteTableStore: one row each, in a transaction of its own, an update or delete
// naming the key and the values the row was read with.

#include "data/sqlite/SqliteTableStore.h"

#include "core/Text.h"
#include "data/RowConflict.h"
#include "data/SelectionSql.h"
#include "data/sqlite/PendingReads.h"
#include "data/sqlite/SqliteDialect.h"
#include "data/sqlite/Transaction.h"
#include "data/sqlite/WriteRefusal.h"

namespace arsenal::data::sqlite {

void SqliteTableStore::CheckWritable() const {
    std::string reason = ReadOnlyReason();
    if (!reason.empty()) {
        throw EDatabaseError(reason, EDatabaseError::Kind::ReadOnly);
    }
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

std::string SqliteTableStore::AsRead(const Row& row, const std::vector<bool>& compared, Bindings& b) const {
    std::string where;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (compared[i]) {
            where += " AND " + SqliteSql().SameAs(columns_[i], b.Bind(i < row.size() ? row[i] : Value()));
        }
    }
    return where;
}

std::vector<RowKey> SqliteTableStore::Write(const std::string& sql, const Bindings& b,
                                            const std::function<void(const std::vector<RowKey>&)>& check) {
    // A query of this program read part way would keep the write out of the file.
    PausePendingReads(Path());
    Transaction tx(Handle(), Path());
    std::vector<RowKey> touched;
    {
        auto s = statements_.Get(sql);
        b.BindTo(*s);
        touched = ReadKeys(*s);
    }
    check(touched);
    tx.Commit();
    return touched;
}

RowKey SqliteTableStore::Insert(const Row& values, const std::vector<bool>& assigned) {
    CheckWritable();
    Bindings b;
    std::vector<std::string> columns;
    std::vector<std::string> marks;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (assigned[i]) {
            columns.push_back(columns_[i]);
            marks.push_back(b.Bind(values[i]));
        }
    }
    CheckDecimalsKept(Path(), {table_, shape_, values, assigned, WriteKind::Insert, nullptr});
    const std::string sql = SqliteSql().InsertReturningKey(quoted_, columns, marks, keyList_);
    try {
        std::vector<RowKey> keys = Write(sql, b, [](const std::vector<RowKey>&) {});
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
    Bindings b;
    std::string sets;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (assigned[i]) {
            sets += (sets.empty() ? "" : ", ") + columns_[i] + " = " + b.Bind(values[i]);
        }
    }
    if (sets.empty()) {
        return key;
    }
    // The key and the fields this post changes are compared: another program's change to another
    // field of the row is no conflict.
    const std::string where = KeyCompare("=", key, b) + AsRead(original, assigned, b);
    const std::string sql = "UPDATE " + quoted_ + " SET " + sets + " WHERE " + where + " RETURNING " + keyList_;
    // The row as it would be stored, for explaining a refusal.
    Row stored = original;
    for (size_t i = 0; i < shape_.fields.size(); ++i) {
        if (assigned[i]) {
            stored[i] = values[i];
        }
    }
    CheckDecimalsKept(Path(), {table_, shape_, stored, assigned, WriteKind::Update, &key});
    try {
        return Write(sql, b, [&](const std::vector<RowKey>& touched) { CheckOneRow(touched, key, false); }).front();
    } catch (const EDatabaseError& e) {
        throw ExplainRefusal(Handle(), Path(), e, {table_, shape_, stored, assigned, WriteKind::Update, &key});
    }
}

void SqliteTableStore::Delete(const RowKey& key, const Row& original) {
    CheckWritable();
    if (key.Empty()) {
        throw RowConflictError(table_, "в файле \"" + Path() + "\"", RowWrite::Delete, true);
    }
    // A delete compares the whole row: the clerk deletes the row as it was seen.
    const std::vector<bool> all(shape_.fields.size(), true);
    Bindings b;
    const std::string where = KeyCompare("=", key, b) + AsRead(original, all, b);
    const std::string sql = "DELETE FROM " + quoted_ + " WHERE " + where + " RETURNING " + keyList_;
    try {
        Write(sql, b, [&](const std::vector<RowKey>& touched) { CheckOneRow(touched, key, true); });
    } catch (const EDatabaseError& e) {
        throw ExplainRefusal(Handle(), Path(), e,
                             {table_, shape_, original, std::vector<bool>(original.size()), WriteKind::Delete, &key});
    }
}

} // namespace arsenal::data::sqlite
