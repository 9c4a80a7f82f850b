#pragma once
// The rows of a query, streamed: the exact count first (count(*) over the query), then rows read
// forward through one statement with a bounded window of recent rows. Going back past the window
// runs the statement again from the start. A query result cannot be changed.

#include "data/Database.h"
#include "data/RecordSource.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arsenal::data {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

class QueryCursor : public RecordSource {
public:
    // Only one statement that reads and returns rows is accepted; parameters are bound by name.
    QueryCursor(std::shared_ptr<Database> db, std::string sql, QueryParameters params);

    const std::vector<FieldDef>& Fields() const override { return fields_; }
    int RowCount() override { return count_; }
    Row RowAt(int pos) override;
    std::int64_t KeyAt(int pos) override { return pos; }
    int PositionOf(std::int64_t key) override { return key >= 0 && key < count_ ? static_cast<int>(key) : -1; }
    std::string ReadOnlyReason() const override;
    int Insert(const Row&, const std::vector<bool>&) override;
    int Update(int, const Row&, const std::vector<bool>&) override;
    void Delete(int) override;
    void Reload() override;
    void Configure(const std::optional<RowFilter>& filter, const std::vector<int>& order) override;

    static constexpr size_t kWindow = 256;

private:
    std::unique_ptr<Statement> Prepare(const std::string& sql) const;
    std::string EffectiveSql() const;
    void Restart();

    std::shared_ptr<Database> db_;
    std::string sql_;
    QueryParameters params_;
    std::vector<FieldDef> fields_;
    std::optional<RowFilter> filter_;
    std::vector<int> order_;
    int count_ = 0;
    std::unique_ptr<Statement> stream_;
    int streamPos_ = 0; // position of the next row the stream gives
    bool streamDone_ = false;
    std::deque<Row> window_;
    int windowStart_ = 0;
};

} // namespace arsenal::data
