#pragma once
// The connection string that names the Jet provider and the database file, and its parser.
// Values may be quoted ("..." or '...', the quote doubled inside), so a path holding ';', '=',
// quotes or leading and trailing blanks stays one value.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace arsenal::data {

inline constexpr const char* kJetProvider = "Microsoft.Jet.OLEDB.4.0";

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Persist Security Info=False", the path
// quoted only when it needs it.
std::string BuildConnectionString(const std::string& path);

using ConnectionStringPairs = std::vector<std::pair<std::string, std::string>>;

// Key/value pairs in order, keys and unquoted values trimmed. Throws EDatabaseError on a value
// whose quote is not closed or a part without '='.
ConnectionStringPairs ParseConnectionString(const std::string& text);

// The value of a key, matched without regard to case.
std::optional<std::string> ConnectionStringValue(const ConnectionStringPairs& pairs, const std::string& key);

} // namespace arsenal::data
