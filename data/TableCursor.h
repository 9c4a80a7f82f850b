#pragma once
// A keyset cursor over one table. The row count comes first; row keys (rowids) are fetched in
// chunks around the positions asked for, and rows a page at a time into a bounded cache, so that
// opening a table of a million rows costs about what counting it costs. While the rowids are
// dense (max - min + 1 = count, the table's own order, no filter) a position maps to its key
// without any query.

#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/RecordSource.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data {

class TableCursor : public RecordSource {
public:
    TableCursor(std::shared_ptr<Database> db, std::string table);

    const std::vector<FieldDef>& Fields() const override { return fields_; }
    int RowCount() override { return count_; }
    Row RowAt(int pos) override;
    std::int64_t KeyAt(int pos) override;
    int PositionOf(std::int64_t key) override;
    std::string ReadOnlyReason() const override { return db_->ReadOnlyReason(); }
    int Insert(const Row& values, const std::vector<bool>& assigned) override;
    int Update(int pos, const Row& values, const std::vector<bool>& assigned) override;
    void Delete(int pos) override;
    void Reload() override;
    void Configure(const std::optional<RowFilter>& filter, const std::vector<int>& order) override;

    // What the caches hold now; never more than kMaxChunks * kChunkSize and kMaxPages * kPageSize.
    size_t CachedKeys() const;
    size_t CachedRows() const;

    static constexpr int kChunkSize = 512;
    static constexpr int kPageSize = 64;
    static constexpr size_t kMaxChunks = 32;
    static constexpr size_t kMaxPages = 32;

private:
    struct Cached {
        std::vector<std::int64_t> keys;
        std::vector<Row> rows;
        std::uint64_t used = 0;
    };

    std::string Where(const std::string& extra) const;
    std::string OrderBy(bool reverse) const;
    void BindFilter(Statement& s) const;
    const std::vector<std::int64_t>& Chunk(int index);
    const Cached& Page(int index);
    template <class Map> void Evict(Map& map, size_t limit);
    [[noreturn]] void WriteFailed(const Statement& s, const EDatabaseError& e, bool deleting) const;

    std::shared_ptr<Database> db_;
    std::string table_;
    std::string quotedTable_;
    std::vector<FieldDef> fields_;
    std::string selectList_;
    int rowidColumn_ = -1;
    std::optional<RowFilter> filter_;
    std::vector<int> order_;
    int count_ = 0;
    bool dense_ = false;
    bool fresh_ = false; // counted by the constructor, nothing asked since
    std::int64_t minKey_ = 0;
    std::map<int, Cached> chunks_;
    std::map<int, Cached> pages_;
    std::uint64_t tick_ = 0;
};

} // namespace arsenal::data
