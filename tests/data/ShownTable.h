#pragma once
// A table as the datasets show it, through any engine: its fields' names and types and every row
// as AsString gives it. What a copy is compared by with its source.

#include "data/Value.h"

#include <string>
#include <vector>

namespace arsenal::test {

struct Shown {
    std::vector<std::string> names;
    std::vector<TFieldType> types;
    std::vector<std::vector<std::string>> rows; // in the order the table opens in
};

// Opens `table` of the database file or server link `file` as the windows do.
Shown Show(const std::string& file, const std::string& table);

} // namespace arsenal::test
