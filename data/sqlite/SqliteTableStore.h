#pragma once
// One SQLite table served to the keyset cursor: counts, keys by position, rows by key and the
// writes of one row, each in one transaction. The key is the one TableShape chose; an update or
// delete names it and every value the row was read with, so that a row another program changed
// in the meantime is refused, never overwritten. Statements are prepared once per selection.

#include "data/OrderSeek.h"
#include "data/Store.h"
#include "data/TableSql.h"
#include "data/sqlite/Bindings.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/StatementCache.h"
#include "data/sqlite/TableShape.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data::sqlite {

class SqliteTableStore : public TableStore {
public:
    SqliteTableStore(std::shared_ptr<SqliteConnection> connection, std::string table, TableShape shape);

    const std::vector<FieldDef>& Fields() const override { return shape_.fields; }
    std::string ReadOnlyReason() const override;
    void Select(const RowFilter& filter, const RowOrder& order) override;
    CountedRows Count() override;
    std::vector<RowKey> Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) override;
    std::vector<RowKey> KeysNear(const RowKey& key, std::int64_t limit, bool before) override;
    std::vector<std::optional<Row>> Rows(const std::vector<RowKey>& keys) override;
    std::vector<KeyedRow> RowsAfter(const RowKey& key, std::int64_t limit) override;
    bool Selected(const RowKey& key) override;
    std::int64_t PositionOf(const RowKey& key) override;
    // Counts the table through each of its indexes and through its own pages.
    void CheckShortRead() override;
    std::optional<RowKey> FindKey(int field, const std::string& text, const std::vector<Value>& orValues,
                                  const RowKey& from, bool backward) override;
    RowKey Insert(const Row& values, const std::vector<bool>& assigned) override;
    RowKey Update(const RowKey& key, const Row& original, const Row& values,
                  const std::vector<bool>& assigned) override;
    void Delete(const RowKey& key, const Row& original) override;
    bool Reshape() override;

private:
    sqlite3* Handle() const { return connection_->Handle(); }
    // The lists of names the statements are made of, from shape_.
    void TakeShape();
    const std::string& Path() const { return connection_->Source(); }
    // The key compared with the key's values: "k = ?2", "(k1, k2) > (?2, ?3)".
    std::string KeyCompare(const char* op, const RowKey& key, Bindings& b) const;
    // Binds the statement's values, ?1 on.
    static void BindAll(Statement& s, const SqlStatement& statement);
    // The order's columns and the key's with the values of the row with that key; nullopt when
    // the row is gone.
    std::optional<std::vector<SeekColumn>> SeekFrom(const RowKey& key);
    // `columns` of up to `limit` rows following (or, with `before`, preceding) the row with that
    // key in the selection's order, each given to `each`; none when that row is gone.
    void Near(const RowKey& key, bool before, const std::string& columns, std::int64_t limit,
              const std::function<void(Statement&)>& each);
    // " AND <each field `compared` marks holds the value it has in `row`>".
    std::string AsRead(const Row& row, const std::vector<bool>& compared, Bindings& b) const;
    RowKey ReadKey(const Statement& s, int first) const;
    std::vector<RowKey> ReadKeys(Statement& s);
    // The rows `s` gives, each to the place in `keys` (among those `asked`) holding its key.
    std::vector<std::optional<Row>> Matched(Statement& s, const std::vector<RowKey>& keys,
                                            const std::vector<size_t>& asked);
    // The row with that key is in the table, whatever the filter.
    bool Exists(const RowKey& key);
    void CheckWritable() const;
    // Runs one write in a transaction of its own: binds, reads the keys it touched, lets `check`
    // refuse them, commits.
    std::vector<RowKey> Write(const std::string& sql, const Bindings& b,
                              const std::function<void(const std::vector<RowKey>&)>& check);
    // Refuses an update or delete that touched no row (changed or deleted) or more than one.
    void CheckOneRow(const std::vector<RowKey>& touched, const RowKey& key, bool deleting);

    std::shared_ptr<SqliteConnection> connection_;
    std::string table_;
    std::string quoted_;
    TableShape shape_;
    std::vector<std::string> columns_; // every field, quoted, by index
    std::vector<std::string> key_;     // the key columns, quoted
    std::string keyList_;              // the same, separated by commas
    RowFilter filter_;
    RowOrder order_;
    TableSql sql_;
    StatementCache statements_;
};

} // namespace arsenal::data::sqlite
