#pragma once
// One table of the server register served to the keyset cursor: counts, keys by position, rows by
// key and the writes of one row, each in one transaction. The key is the one the catalogue chose
// (the hidden key of Arsenal's schema included); an update names it and the values the row was
// read with in the fields it changes, a delete every value, so that a change another clerk made
// in the meantime to what this post changes is refused, never overwritten. The server prepares
// each statement once per connection.
//
// A write whose answer was lost with the connection (a server stopped, a failover) may or may
// not have been stored, and stays in doubt until the server has told which. Posting the row again
// never stores it twice: an insert is committed apart from the statement, so its key is known
// before the commit that may be lost, and the next post first looks for that key (bringing the
// row to what was typed since, if anything); an update is committed apart too, its transaction's
// number known first, and posted again it goes on from what it wrote when its own transaction
// stored that; a delete posted again that finds the row gone is done.

#include "data/OrderSeek.h"
#include "data/RowConflict.h"
#include "data/Store.h"
#include "data/TableSql.h"
#include "data/pg/Bound.h"
#include "data/pg/Catalog.h"
#include "data/pg/PgDatabase.h"
#include "data/pg/PgWriteRefusal.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data::pg {

class PgTableStore : public TableStore {
public:
    PgTableStore(std::shared_ptr<PgDatabase> connection, PgTable table, PgTableShape shape);

    const std::vector<FieldDef>& Fields() const override { return shape_.fields; }
    std::string ReadOnlyReason() const override;
    bool Remote() const override { return true; }
    void Select(const RowFilter& filter, const RowOrder& order) override;
    CountedRows Count() override;
    std::vector<RowKey> Keys(std::int64_t offset, std::int64_t limit, bool fromEnd) override;
    std::vector<RowKey> KeysNear(const RowKey& key, std::int64_t limit, bool before) override;
    std::vector<std::optional<Row>> Rows(const std::vector<RowKey>& keys) override;
    std::vector<KeyedRow> RowsAfter(const RowKey& key, std::int64_t limit) override;
    bool Selected(const RowKey& key) override;
    std::int64_t PositionOf(const RowKey& key) override;
    std::optional<RowKey> FindKey(int field, const std::string& text, const std::vector<Value>& orValues,
                                  const RowKey& from, bool backward) override;
    RowKey Insert(const Row& values, const std::vector<bool>& assigned) override;
    RowKey Update(const RowKey& key, const Row& original, const Row& values,
                  const std::vector<bool>& assigned) override;
    void Delete(const RowKey& key, const Row& original) override;
    void NewRowAbandoned() override { insertInDoubt_.reset(); }
    bool Reshape() override;

private:
    // A write whose answer went missing: the row's key and what it stored, if it did.
    struct InDoubt {
        RowKey key;
        Row values;
        std::vector<bool> assigned;
        std::string transaction;    // the write's transaction number (txid_current)
        std::string started;        // when the server that numbered it started
        Row base;                   // an update's: the row before it, as the clerk's writes left it
        std::optional<bool> stored; // once the server has said whether it was stored
    };

    PgConnection& Db() { return connection_->Db(); }
    // The lists of names the statements are made of, from shape_.
    void TakeShape();
    // Runs a statement of the table's reads (TableSql.h).
    Result Run(const SqlStatement& statement);
    // The order's columns and the key's with the values of the row with that key; nullopt when
    // the row is gone.
    std::optional<std::vector<SeekColumn>> SeekFrom(const RowKey& key);
    // The key columns compared with the key's values: "k = $n", "(k1, k2) > ($n, $m)".
    std::string KeyCompare(const char* op, const RowKey& key, Bound& b) const;
    // " AND f IS NOT DISTINCT FROM $n ..." for every field `compared` marks, with its value.
    std::string SameAs(const Row& values, const std::vector<bool>& compared, Bound& b) const;
    RowKey KeyOf(const Result& r, int row) const;
    // The parameter that writes `value` into the field with that index.
    std::string Written(size_t field, const Value& value, Bound& b) const;
    // `columns` of up to `limit` rows following (or, with `before`, preceding) the row with that
    // key in the selection's order, each given to `each`; none when that row is gone.
    void Near(const RowKey& key, bool before, const std::string& columns, std::int64_t limit,
              const std::function<void(const Result&, int)>& each);
    std::vector<RowKey> KeysOf(const Result& r) const;
    bool Exists(const RowKey& key);
    // The row with that key holds these values in the fields `compared` marks.
    bool Holds(const RowKey& key, const Row& values, const std::vector<bool>& compared);
    // Begins a transaction and runs the write's statement in it (once again when a plan a column's
    // new type made stale is prepared again); on a failure the transaction is rolled back and the
    // refusal explained.
    Result BeginWrite(const Bound& b, WriteKind kind, const WrittenRow& written);
    // Commits the write begun; when the commit's answer is lost, `doubt` goes into `slot`.
    void CommitWrite(WriteKind kind, const WrittenRow& written, std::optional<InDoubt>& slot, InDoubt doubt);
    // Whether the update in doubt was stored: the row holds what it wrote, by its own transaction.
    bool Committed(const InDoubt& doubt);
    // Whether the insert in doubt was stored: the row under its key holds what it wrote, or was
    // written by its transaction.
    bool Inserted(const InDoubt& doubt);
    // The refusal of a post whose commit's answer was lost.
    EDatabaseError InDoubtError();
    // The row an insert in doubt stored, brought to the values posted now; its key.
    RowKey Retyped(const InDoubt& doubt, const Row& values, const std::vector<bool>& assigned);
    // Why an update or delete that compared `base` in the fields `compared` touched no row:
    // another clerk deleted or changed the row, or the server's rules (row security, a trigger)
    // kept it as it was.
    EDatabaseError NotWritten(const RowKey& key, const Row& base, const std::vector<bool>& compared, RowWrite write);
    void CheckWritable() const;
    // Ends the transaction an insert began, after a failure; the failure is what counts.
    void RollBack();

    std::shared_ptr<PgDatabase> connection_;
    PgTable table_;
    std::string quoted_;
    PgTableShape shape_;
    std::vector<std::string> keyColumns_; // the key columns, quoted
    std::string keyList_;                 // the same, separated by commas
    std::string fieldList_;               // every field, quoted, separated by commas
    std::vector<std::string> columns_;    // every field as ordered and compared, by index
    std::vector<std::string> casts_;      // what a field's value is compared through ("::text"), by index
    RowFilter filter_;
    RowOrder order_;
    TableSql sql_;
    std::optional<InDoubt> insertInDoubt_;
    std::optional<InDoubt> updateInDoubt_; // values: the whole row as the update would leave it
    std::optional<RowKey> deleteInDoubt_;
};

} // namespace arsenal::data::pg
