/*
 * Reads a whole table through TADOTable into plain vectors: the names and types once after Open,
 * then every row in one forward pass, so the result no longer needs the dataset.
 */
#include "ShownTable.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

namespace arsenal::test {

Shown Show(const std::string& file, const std::string& table) {
    TADOTable t;
    t.SetConnectionString(arsenal::data::BuildConnectionString(file));
    t.SetTableName(table);
    t.Open();
    Shown shown;
    for (int i = 0; i < t.FieldCount(); ++i) {
        shown.names.push_back(t.Fields(i)->FieldName());
        shown.types.push_back(t.Fields(i)->DataType());
    }
    // Cells follow the order of names and types; an empty table leaves rows empty.
    for (t.First(); !t.Eof(); t.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < t.FieldCount(); ++i) {
            row.push_back(t.Fields(i)->AsString());
        }
        shown.rows.push_back(std::move(row));
    }
    return shown;
}

} // namespace arsenal::test
