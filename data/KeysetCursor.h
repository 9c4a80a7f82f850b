#pragma once
// A keyset cursor over one table of any engine. The row count comes first; row keys are fetched
// in chunks around the positions asked for, and rows a page at a time, each into a bounded page
// cache, so that opening a table of a million rows costs about what counting it costs and memory
// stays the same whatever the table's size. While the store can map a position to its key by
// arithmetic (dense integer keys in the table's own order) no key is fetched at all.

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
    std::int64_t Find(int field, const std::string& text, std::int64_t from, bool backward) override;

    // What the caches hold now: never more than kMaxChunks * kChunkSize keys and
    // kMaxPages * kPageSize rows.
    size_t CachedKeys() const;
    size_t CachedRows() const;

    static constexpr std::int64_t kChunkSize = 512;
    static constexpr std::int64_t kPageSize = 64;
    static constexpr size_t kMaxChunks = 32;
    static constexpr size_t kMaxPages = 32;

private:
    struct RowPage {
        std::vector<RowKey> keys;
        std::vector<Row> rows;
    };

    // After a write the store has committed: the count and the position of `key`, or -1. What
    // cannot be learnt now (the connection went with the commit's answer) is learnt at the next
    // read: the write is done whatever fails here.
    std::int64_t AfterWrite(const RowKey& key);
    // Reloads when a write left the cursor stale.
    void CatchUp();
    const std::vector<RowKey>& Chunk(std::int64_t index);
    const RowPage& Page(std::int64_t index);

    std::unique_ptr<TableStore> store_;
    Selection selection_;
    std::int64_t count_ = 0;
    PageCache<std::vector<RowKey>> chunks_{kMaxChunks};
    PageCache<RowPage> pages_{kMaxPages};
    Row blank_;          // what a position without a row shows
    bool stale_ = false; // a write was committed, and the count and keys after it are not known yet
};

} // namespace arsenal::data
