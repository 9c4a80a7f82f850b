#pragma once
// A keyset cursor over one table of any engine. The row count comes first; row keys are fetched
// in chunks around the positions asked for, and rows a page at a time, each into a bounded page
// cache, so that opening a table of a million rows costs about what counting it costs and memory
// stays the same whatever the table's size. While the keys run without a gap in the table's own
// order (DenseKeys) a position's key is arithmetic and no key is fetched at all.
//
// The cursor's own writes keep the count and the caches by what they did: one row more, one less
// or one moved, placed by the rows next to it in the order (a seek each), never by counting the
// table again; the keys around the place are read as the grid reads them anyway, and when they
// show that another clerk or program changed the table meanwhile, the cursor counts as a refresh
// does. Other changes show at the next Reload (a refresh).

#include "data/DenseKeys.h"
#include "data/PageCache.h"
#include "data/RecordSource.h"
#include "data/Selection.h"
#include "data/Store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data {

class KeysetCursor : public RecordSource {
public:
    explicit KeysetCursor(std::unique_ptr<TableStore> store);

    const std::vector<FieldDef>& Fields() const override { return store_->Fields(); }
    std::int64_t RowCount() override { return count_; }
    const Row& RowAt(std::int64_t pos) override;
    bool RowHeld(std::int64_t pos) override;
    RowKey KeyAt(std::int64_t pos) override;
    std::int64_t PositionOf(const RowKey& key) override;
    std::string ReadOnlyReason() const override { return store_->ReadOnlyReason(); }
    std::int64_t Insert(const Row& values, const std::vector<bool>& assigned) override;
    std::int64_t Update(const RowKey& key, const Row& original, const Row& values,
                        const std::vector<bool>& assigned) override;
    void Delete(const RowKey& key, const Row& original) override;
    void NewRowAbandoned() override { store_->NewRowAbandoned(); }
    std::optional<Row> RereadRow(const RowKey& key) override;
    bool Reshape() override;
    void Reload() override;
    void Configure(const RowFilter& filter, const RowOrder& order) override;
    std::int64_t Find(int field, const std::string& text, const std::vector<Value>& orValues, std::int64_t from,
                      bool backward) override;

    // What the caches hold now: never more than kMaxChunks * kChunkSize keys and
    // kMaxPages * kPageSize rows.
    size_t CachedKeys() const;
    size_t CachedRows() const;

    static constexpr std::int64_t kChunkSize = 512;
    static constexpr std::int64_t kPageSize = 256;
    static constexpr size_t kMaxChunks = 32;
    static constexpr size_t kMaxPages = 8;
    // How many neighbours each way a new row's place is asked with in the key's order: before it,
    // as many rows as other clerks may post between two of this cursor's posts (a new row mostly
    // takes the greatest key yet); after it, those posted at the same moment whose keys came after
    // this row's but whose commits came first.
    static constexpr std::int64_t kNearBefore = 128;
    static constexpr std::int64_t kNearAfter = 16;

private:
    struct RowPage {
        std::vector<RowKey> keys;
        std::vector<Row> rows;
    };

    // After a write the store has committed, `learn` keeps the count and the caches and gives the
    // written row's position (-1: not shown). What cannot be learnt now (the connection went with
    // the commit's answer) is learnt by counting at the next read: the write is done whatever
    // fails here. (data/KeysetCursorWrites.cpp)
    template <class Learn> std::int64_t AfterWrite(Learn&& learn);
    // Where the caches hold the row with that key: by arithmetic, or in a page or chunk; -1 otherwise.
    std::int64_t Cached(const RowKey& key) const;
    // The key the caches hold at a position, read nowhere else; empty when they hold none.
    RowKey CachedKey(std::int64_t pos) const;
    // Whether the filter tests or the order uses any of these fields (true at their index): a
    // change of others leaves a row where it is, among the same rows.
    bool Selects(const std::vector<bool>& fields) const;
    // Where a written row goes: its position (-1: not selected), and the rows beside it, in
    // order, that other clerks stored since the cursor last looked and that go in with it.
    struct Placed {
        std::int64_t pos = -1;
        std::vector<RowKey> before, after;
    };
    // The place the stored row with that key takes among the rows shown, placed by its
    // neighbours in the order, the row being at `old` before (-1: a new row); nullopt when the
    // cursor cannot tell without counting (the neighbours are not next to each other in what it
    // holds, or it holds neither).
    std::optional<Placed> Place(const RowKey& key, std::int64_t old);
    // A new row's place from its neighbours either way, nearest first, when the rows among them
    // that the cursor has not seen lie next to it, between two rows the cursor holds next to each
    // other (or the cursor's end); nullopt otherwise. `count`: the rows the cursor holds.
    std::optional<Placed> AmongUnseen(const std::vector<RowKey>& before, const std::vector<RowKey>& after,
                                      std::int64_t count);
    // `pos`, when the page the grid reads next gives the row with `key` there; else another clerk
    // or program changed the table meanwhile, and the cursor recounts.
    std::int64_t Confirmed(std::int64_t pos, const RowKey& key);
    // The cached keys with a row's key put in at `pos`, or the key at `pos` taken out (-1: not
    // known where; everything is dropped); the rows from there on are read again.
    void PutIn(std::int64_t pos, const RowKey& key);
    void TakeOut(std::int64_t pos);
    // Drops the cached keys and rows at `pos` and after it.
    void DropFrom(std::int64_t pos);
    // Counts as a refresh does, and the position of the row with that key.
    std::int64_t Recount(const RowKey& key);
    // Reloads when a write left the cursor stale.
    void CatchUp();
    const std::vector<RowKey>& Chunk(std::int64_t index);
    const RowPage& Page(std::int64_t index);

    std::unique_ptr<TableStore> store_;
    Selection selection_;
    std::int64_t count_ = 0;
    PageCache<std::vector<RowKey>> chunks_{kMaxChunks};
    PageCache<RowPage> pages_{kMaxPages};
    DenseKeys dense_;
    Row blank_;          // what a position without a row shows
    bool stale_ = false; // a write was committed, and the count and keys after it are not known yet
};

} // namespace arsenal::data
