#pragma once
// One query served to the query cursor from the server: its exact count and its rows in order,
// both taken in one snapshot (a read-only repeatable-read transaction), the rows through a cursor
// that outlives it (WITH HOLD) and is read a window at a time, so that memory stays bounded
// whatever the result's size and no transaction stays open while the rows are on screen (behind a
// pooler, which gives each transaction any server connection, the transaction stays open until the
// rows are read or the read is given up, and the cursor with it). Only one
// statement that returns rows is accepted, and it may change nothing; `:name` markers are bound by
// name, never written into the SQL.

#include "data/Store.h"
#include "data/pg/Bound.h"
#include "data/pg/PgDatabase.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data::pg {

class PgQueryStore : public QueryStore {
public:
    // Throws EDatabaseError naming what is wrong: an empty text, not a query, a table or field the
    // database lacks, a parameter without a value.
    PgQueryStore(std::shared_ptr<PgDatabase> connection, const std::string& sql, const QueryParameters& params);
    ~PgQueryStore() override;

    const std::vector<FieldDef>& Fields() const override { return fields_; }
    bool Remote() const override { return true; }
    void Select(const RowFilter& filter, const RowOrder& order) override;
    std::int64_t Count() override;
    void Restart() override;
    bool Next(Row& row) override;

    static constexpr int kWindow = 256;

private:
    PgConnection& Db() { return connection_->Db(); }
    // The query with the filter and order applied, and its parameters.
    Bound Effective() const;
    // Counts the rows and declares the cursor over them, in one snapshot; returns the count.
    std::int64_t Declare();
    void Close();

    std::shared_ptr<PgDatabase> connection_;
    std::string sql_; // as the server reads it: $n markers, stored names
    std::vector<Param> params_;
    std::vector<FieldDef> fields_;
    std::vector<int> columns_; // the result's column of each field (the hidden key is none)
    RowFilter filter_;
    RowOrder order_;
    int generation_ = 0; // which libpq connection of the link the cursor belongs to
    bool cursor_ = false;
    bool read_ = false;      // rows were fetched from this cursor
    std::int64_t given_ = 0; // rows given since the start
    std::deque<Row> window_;
};

} // namespace arsenal::data::pg
