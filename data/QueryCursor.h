#pragma once
// The rows of a query of any engine, streamed: the exact count first, then rows read forward a
// page at a time into a small page cache. A page behind the stream that is no longer cached runs
// the query again from the start. Once the last row has been read the stream is put back to the
// start, so that a result read to its end holds nothing open in the engine. The rows cannot be
// changed.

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

class QueryCursor : public RecordSource {
public:
    // `readOnlyReason` says why the rows cannot be changed; empty: they are a query's result.
    explicit QueryCursor(std::unique_ptr<QueryStore> store, std::string readOnlyReason = {});

    const std::vector<FieldDef>& Fields() const override { return store_->Fields(); }
    std::int64_t RowCount() override { return count_; }
    const Row& RowAt(std::int64_t pos) override;
    bool RowHeld(std::int64_t pos) override;
    // A query's row is known by its position.
    RowKey KeyAt(std::int64_t pos) override;
    std::int64_t PositionOf(const RowKey& key) override;
    std::string ReadOnlyReason() const override { return readOnlyReason_; }
    std::int64_t Insert(const Row&, const std::vector<bool>&) override;
    std::int64_t Update(const RowKey&, const Row&, const Row&, const std::vector<bool>&) override;
    void Delete(const RowKey&, const Row&) override;
    void Reload() override;
    void Configure(const RowFilter& filter, const RowOrder& order) override;
    std::int64_t Find(int field, const std::string& text, const std::vector<Value>& orValues, std::int64_t from,
                      bool backward) override;

    static constexpr std::int64_t kPageSize = 64;
    static constexpr size_t kMaxPages = 4;

private:
    using RowPage = std::vector<Row>;

    const RowPage& ReadPage(std::int64_t index);
    void Rewind();

    std::unique_ptr<QueryStore> store_;
    std::string readOnlyReason_;
    Selection selection_;
    std::int64_t count_ = 0;
    std::int64_t streamPos_ = 0; // position of the next row the stream gives
    PageCache<RowPage> pages_{kMaxPages};
    Row blank_;
};

} // namespace arsenal::data
