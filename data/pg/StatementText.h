#pragma once
// The datasets' SQL made ready for the server. `:name` markers become $1, $2, ... (one number per
// name, names matched without regard to case, as the datasets' parameters are), so every value is
// bound, never written into the text. A plain name that matches a table or field of the database
// without regard to case (Latin and Cyrillic) is written quoted, as stored: the server folds plain
// names to lower case, a file's engine does not, and "SELECT * FROM Guns" must read the table
// "Guns" on both. The searches' portable functions (data/SearchText.h) become the server's SQL
// first (PgDialect.h). Quoted text and names, comments, casts (::type) and other function names
// stay as written.

#include "data/SqlText.h"

#include <functional>
#include <string>
#include <vector>

namespace arsenal::data::pg {

struct PgStatement {
    std::string sql;
    std::vector<std::string> parameters; // the names of $1, $2, ... in order
};

// `storedName` gives the stored spelling of a plain name, or empty to leave it as written.
PgStatement PrepareStatement(const std::string& sql, const std::function<std::string(const std::string&)>& storedName);

// The values of the statement's $1, $2, ... from the parameters by name; throws EDatabaseError
// (Missing) naming a parameter without a value.
std::vector<std::string> BoundValues(const PgStatement& statement,
                                     const std::vector<std::pair<std::string, std::string>>& params);

// Names are quoted as every engine quotes them.
using data::QuoteName;

} // namespace arsenal::data::pg
