#pragma once
// The server register's connection: a server link opened through libpq. Its tables are served to
// the keyset cursor by PgTableStore, its queries to the query cursor by PgQueryStore;
// both keep the connection alive. The connection holds one libpq connection of the link; the link's
// password and idle connections are shared with the other datasets that open it (LinkState).

#include "data/Engine.h"
#include "data/pg/Catalog.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgLink.h"

#include <memory>
#include <string>
#include <vector>

namespace arsenal::data::pg {

class PgDatabase : public Connection, public std::enable_shared_from_this<PgDatabase> {
public:
    // Reads the link and connects; throws EDatabaseError naming the link or the server.
    static std::shared_ptr<PgDatabase> Open(const std::string& path, const ConnectPrompts& prompts);

    bool Remote() const override { return true; }
    const std::string& Source() const override { return path_; }
    std::string ReadOnlyReason() const override { return readOnlyReason_; }
    std::vector<std::string> TableNames() override;
    std::string ResolveTable(const std::string& name) override;
    std::unique_ptr<RecordSource> OpenTable(const std::string& table) override;
    std::unique_ptr<RecordSource> OpenQuery(const std::string& sql, const QueryParameters& params) override;
    std::vector<DeclaredReference> DeclaredReferences(const std::string& table) override;
    std::vector<FieldDef> TableFields(const std::string& table) override;
    std::vector<Row> ReadRows(const std::string& sql, const QueryParameters& params, int limit) override;

    PgConnection& Db() { return *pq_; }
    Catalog& Names() { return catalog_; }
    // "в базе данных "chop" на сервере "db:5432"", for messages.
    std::string Where() const;

private:
    PgDatabase(std::string path, std::shared_ptr<PgConnection> pq);
    // A whole table read as "SELECT * FROM name" (the report's query) in the order of its key, as
    // the grid shows it: the server keeps no order of its own, and an updated row would come last.
    std::string InKeyOrder(const std::string& sql);

    std::string path_;
    std::shared_ptr<PgConnection> pq_;
    Catalog catalog_;
    std::string readOnlyReason_;
};

} // namespace arsenal::data::pg
