#pragma once
// An Access file (Jet 3, Jet 4, ACE) as the source of a copy, read through libmdb: its user tables
// with their columns, primary keys, required fields, indexes and enforced relationships, and every
// row, each value decoded here (data/access/AccessValues.h). What libmdb lets pass is checked: a
// file cut short, a catalog or table yielding fewer rows than it records, a long value shorter
// than its recorded length; each is reported as damage naming the file.

#include "data/import/RegisterCopy.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct S_MdbTableDef MdbTableDef;

namespace arsenal::data {

class AccessRowReader;

// Whether a file's first bytes are those of an Access database (Jet 3, Jet 4 or ACE).
bool IsAccessHeader(std::string_view firstBytes);

class AccessSource : public RegisterSource {
public:
    // Throws EDatabaseError naming the file when it is not a readable Access database.
    explicit AccessSource(const std::string& path);
    ~AccessSource() override;
    AccessSource(const AccessSource&) = delete;
    AccessSource& operator=(const AccessSource&) = delete;

    const std::vector<CopyTable>& Tables() const override { return tables_; }
    void Begin(size_t table) override;
    const CopyRow* Next() override;
    // What the copy does not carry, one phrase each: saved queries, relationships Access did not
    // enforce, defaults and validation rules SQL has no words for.
    const std::vector<std::string>& LeftOut() const { return leftOut_; }

private:
    struct Handle;
    void CheckSize(long long size) const;
    void CheckCatalog();
    void ReadTables();
    void ReadRelationships();
    [[noreturn]] void Damaged(const std::string& what) const;

    std::string path_;
    std::unique_ptr<Handle> mdb_;
    std::vector<CopyTable> tables_;
    std::vector<MdbTableDef*> defs_;
    std::vector<std::string> leftOut_;
    std::unique_ptr<AccessRowReader> reader_;
};

} // namespace arsenal::data
