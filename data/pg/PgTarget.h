#pragma once
// A register copied into the database a server link names (data/import/RegisterCopy.h). It all
// happens in one transaction: the tables with the source's names, columns, types
// (data/pg/PgColumns.h), required fields and defaults, a lone INTEGER key numbering new
// rows as it does in a file, and Arsenal's hidden key (data/pg/RegisterSchema.h) for a table with
// no key of its own; each table's rows through one COPY; then the primary keys, the indexes and
// the references. The copy is read back through the server engine in the same transaction and
// only its commit makes it visible, so a copy that fails, is stopped or loses its server leaves
// nothing in the database. A database that already holds a table of one of the names (as the
// program matches them, regardless of case) is refused before anything is made.

#include "data/import/RegisterCopy.h"
#include "data/pg/CopyIn.h"
#include "data/pg/LinkState.h"
#include "data/pg/PgColumns.h"
#include "data/pg/PgLink.h"

#include <memory>
#include <string>
#include <vector>

namespace arsenal::data::pg {

class PgTarget : public RegisterTarget {
public:
    // Reads the link (one holding a password is refused) and connects as it says. The password
    // comes from libpq (its password file, PGPASSWORD), else from `prompt` when one is given.
    // Throws EDatabaseError naming the link or the server.
    PgTarget(const std::string& linkPath, PasswordPrompt prompt);
    ~PgTarget() override;

    void CreateTables(const std::vector<CopyTable>& tables) override;
    const CopyRow& Kept(const CopyRow& row) override;
    void BeginRows(size_t table) override;
    void Write(const CopyRow& row) override;
    void Finish() override;
    std::unique_ptr<RegisterSource> ReadBack() override;
    void Commit() override;

    const PgLink& Link() const { return link_; }
    // What the copy does not carry (a default written in the source's own dialect), one phrase each.
    const std::vector<std::string>& LeftOut() const { return leftOut_; }

private:
    std::string Where() const;
    void CheckNames() const;
    void CheckFree();
    std::string CreateTableSql(size_t table);
    void EndRows();
    void MakeKeysAndIndexes(size_t table);
    void MakeReferences(size_t table);
    void CheckShape();

    PgLink link_;
    std::shared_ptr<PgConnection> pq_;
    std::unique_ptr<BulkTransaction> transaction_;
    std::vector<CopyTable> tables_;
    std::vector<std::vector<PgColumn>> columns_;
    std::vector<int> identity_;           // per table: the column numbering new rows, or -1
    std::vector<std::string> takenNames_; // relations of the schema the tables go into
    std::vector<std::string> leftOut_;
    std::unique_ptr<CopyIn> copy_;
    size_t table_ = 0;
    std::int64_t row_ = 0;
    CopyRow kept_;
    std::vector<std::string> buffers_;
    std::string scratch_;
};

} // namespace arsenal::data::pg
