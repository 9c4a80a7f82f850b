#pragma once
// SQL text read as tokens, the way every engine's dialect writes them: comments and blanks left
// out, string literals and quoted names ("name", `name`, [name]) taken whole, ":name" markers
// apart. What the datasets look for in a command's text (its parameters, the tables it names)
// is found here, never by searching the raw text.

#include <cstddef>
#include <string>
#include <vector>

namespace arsenal::data {

struct SqlToken {
    enum Kind {
        Word,       // a keyword, a bare name or a number
        QuotedName, // a name written in quotes; `text` without them
        Literal,    // a string literal; `text` as written
        Parameter,  // ":name"; `text` is the name
        Symbol,     // one other character
    };
    Kind kind;
    std::string text;
    std::size_t offset; // where the token starts in the text
};

std::vector<SqlToken> SqlTokens(const std::string& sql);

// The conditions of the CHECK rules of a CREATE TABLE statement, each as written, in its
// parentheses: "(Count >= 0)".
std::vector<std::string> CheckExpressions(const std::string& createTableSql);

// A name quoted for SQL text: "name", inner quotes doubled, as every engine's dialect reads it.
std::string QuoteName(const std::string& name);

// The text without trailing blanks and semicolons, so that it can stand inside a subquery.
std::string WithoutTrailingSemicolons(const std::string& sql);

// The name whose token starts at `offset`, with the parts joined to it by dots ("g.Model");
// empty when no name starts there.
std::string NameAt(const std::vector<SqlToken>& tokens, std::size_t offset);

// The tables the text reads from: the names after FROM and JOIN (and after the commas of a FROM
// list), at any depth; a schema-qualified name gives its last part; table-valued functions and
// the names the text defines for itself (WITH name AS) are left out.
std::vector<std::string> TablesNamed(const std::vector<SqlToken>& tokens);

} // namespace arsenal::data
