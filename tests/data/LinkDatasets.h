#pragma once
// The datasets as the windows set them up, over a database file or a server link: the current
// table opened by name, the command dataset given its text, and one column of what they show.

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <memory>
#include <string>
#include <vector>

namespace arsenal::test {

inline std::unique_ptr<TADOTable> OpenTable(const std::string& link, const std::string& name) {
    auto t = std::make_unique<TADOTable>();
    t->SetName("ADOTable1");
    t->SetConnectionString(data::BuildConnectionString(link));
    t->SetTableName(name);
    t->Open();
    return t;
}

// Closed, with its connection string and command text set.
inline std::unique_ptr<TADODataSet> CommandDataSet(const std::string& link, const std::string& sql) {
    auto q = std::make_unique<TADODataSet>();
    q->SetName("ADODataSet1");
    q->SetConnectionString(data::BuildConnectionString(link));
    q->SetCommandText(sql);
    return q;
}

// The field's text in every row, from the first; the dataset is left past its end.
inline std::vector<std::string> ColumnOf(TDataSet& d, const std::string& field) {
    std::vector<std::string> values;
    for (d.First(); !d.Eof(); d.Next()) {
        values.push_back(d.FieldByName(field)->AsString());
    }
    return values;
}

} // namespace arsenal::test
