#pragma once
// One SQL query served to the query cursor: its exact count and its rows in order. Only a single
// statement that reads and returns rows is accepted; `:name` markers are bound by name, never
// written into the SQL. The statements are prepared once per selection and run again by reset.

#include "data/Store.h"
#include "data/sqlite/PendingReads.h"
#include "data/sqlite/SqliteConnection.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data::sqlite {

class SqliteQueryStore : public QueryStore, public PendingRead {
public:
    // Throws EDatabaseError naming what is wrong with the text: empty, several statements, not a
    // query, a table or field the file lacks, a parameter without a value.
    SqliteQueryStore(std::shared_ptr<SqliteConnection> connection, std::string sql, QueryParameters params);
    ~SqliteQueryStore() override;
    SqliteQueryStore(const SqliteQueryStore&) = delete;
    SqliteQueryStore& operator=(const SqliteQueryStore&) = delete;

    const std::vector<FieldDef>& Fields() const override { return fields_; }
    void Select(const RowFilter& filter, const RowOrder& order) override;
    std::int64_t Count() override;
    void Restart() override;
    bool Next(Row& row) override;
    void Pause() override;

private:
    sqlite3* Handle() const { return connection_->Handle(); }
    const std::string& Path() const { return connection_->Source(); }
    // The statement with every parameter bound.
    std::unique_ptr<Statement> Prepare(const std::string& sql) const;
    [[noreturn]] void PrepareFailed(const std::string& sql, int rc) const;
    // The query with the selection's filter and order; the filter's values into filterValues_.
    std::string EffectiveSql();

    std::shared_ptr<SqliteConnection> connection_;
    std::string sql_;
    QueryParameters params_;
    std::vector<FieldDef> fields_;
    RowFilter filter_;
    RowOrder order_;
    std::vector<Value> filterValues_; // by the number of their :arsenal_filter marker
    std::unique_ptr<Statement> count_;
    std::unique_ptr<Statement> stream_;
    // Rows of the stream read since it started. A statement reset with rows read was paused:
    // reading goes on past that many rows.
    std::int64_t read_ = 0;
};

} // namespace arsenal::data::sqlite
