/*
 * Splits SQL text into tokens in one pass and answers questions about the text from them. The
 * searches for CHECK conditions, dotted names and tables walk the token vector, so a word inside a
 * literal or a comment cannot mislead them. Each token keeps its offset in the source, which lets
 * a caller cut out the original text or find a name by its position. Malformed text raises no
 * error: an unclosed quote or block comment simply runs to the end.
 */
#include "data/SqlText.h"

#include "core/Names.h"

#include <algorithm>
#include <cctype>

namespace arsenal::data {

namespace {

// Bytes from 0x80 up count as name characters, so a non-ASCII name in UTF-8 stays one word. The
// parameter is unsigned because isalnum is undefined for negative values.
bool IsNameChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// `keyword` must be given in capitals, since only the token's side is folded. Both must end
// together: "FROMAGE" does not match "FROM". A quoted name is refused at once, so a column called
// "from" is not taken for the keyword.
bool IsKeyword(const SqlToken& t, const char* keyword) {
    if (t.kind != SqlToken::Word) {
        return false;
    }
    const std::string& w = t.text;
    size_t i = 0;
    for (; i < w.size() && keyword[i]; ++i) {
        if (std::toupper(static_cast<unsigned char>(w[i])) != keyword[i]) {
            return false;
        }
    }
    return i == w.size() && !keyword[i];
}

bool IsAnyKeyword(const SqlToken& t, std::initializer_list<const char*> keywords) {
    return std::any_of(keywords.begin(), keywords.end(), [&](const char* k) { return IsKeyword(t, k); });
}

bool IsSymbol(const std::vector<SqlToken>& tokens, size_t i, char c) {
    return i < tokens.size() && tokens[i].kind == SqlToken::Symbol && tokens[i].text[0] == c;
}

// Keywords and numbers are Word tokens too and pass this test, so a caller that cares must rule
// out keywords first.
bool IsName(const std::vector<SqlToken>& tokens, size_t i) {
    return i < tokens.size() && (tokens[i].kind == SqlToken::Word || tokens[i].kind == SqlToken::QuotedName);
}

// The text of a quoted token from `i` (at the opening quote) to its closing quote, a doubled
// quote standing for one; `i` ends past the closing quote.
std::string Quoted(const std::string& sql, size_t& i) {
    const char open = sql[i];
    const char close = open == '[' ? ']' : open;
    std::string text;
    ++i;
    while (i < sql.size()) {
        if (sql[i] == close) {
            // A doubled quote continues the text, but a bracketed name ends at its first closing
            // bracket.
            if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                text += close;
                i += 2;
                continue;
            }
            ++i;
            return text;
        }
        text += sql[i++];
    }
    return text;
}

} // namespace

std::vector<SqlToken> SqlTokens(const std::string& sql) {
    std::vector<SqlToken> tokens;
    size_t i = 0;
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        const size_t start = i;
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            size_t nl = sql.find('\n', i);
            i = nl == std::string::npos ? sql.size() : nl + 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 2;
        } else if (c == '\'') {
            // Called only to move `i` past the literal; the token keeps the source text, quotes
            // and doubled quotes included, so 'it''s' is stored as all 7 characters.
            Quoted(sql, i);
            tokens.push_back({SqlToken::Literal, sql.substr(start, i - start), start});
        } else if (c == '"' || c == '`' || c == '[') {
            std::string name = Quoted(sql, i);
            tokens.push_back({SqlToken::QuotedName, name, start});
        } else if (c == ':' && i + 1 < sql.size() && IsNameChar(static_cast<unsigned char>(sql[i + 1]))) {
            // The name is stored without its colon, but the offset is the colon's, so replacing a
            // marker in the text must cover one character more than the name's length.
            ++i;
            while (i < sql.size() && IsNameChar(static_cast<unsigned char>(sql[i]))) {
                ++i;
            }
            tokens.push_back({SqlToken::Parameter, sql.substr(start + 1, i - start - 1), start});
        } else if (IsNameChar(c)) {
            while (i < sql.size() && IsNameChar(static_cast<unsigned char>(sql[i]))) {
                ++i;
            }
            tokens.push_back({SqlToken::Word, sql.substr(start, i - start), start});
        } else {
            // A dot ends a word, so "g.Model" comes out as three tokens; NameAt and TablesNamed
            // join such parts again.
            tokens.push_back({SqlToken::Symbol, std::string(1, sql[i]), start});
            ++i;
        }
    }
    return tokens;
}

std::string QuoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string WithoutTrailingSemicolons(const std::string& sql) {
    size_t end = sql.size();
    while (end > 0 && (std::isspace(static_cast<unsigned char>(sql[end - 1])) || sql[end - 1] == ';')) {
        --end;
    }
    return sql.substr(0, end);
}

std::vector<std::string> CheckExpressions(const std::string& createTableSql) {
    const std::vector<SqlToken> tokens = SqlTokens(createTableSql);
    std::vector<std::string> checks;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Word || !SameName(tokens[i].text, "CHECK") ||
            tokens[i + 1].kind != SqlToken::Symbol || tokens[i + 1].text != "(") {
            continue;
        }
        // Counts nested parentheses so that CHECK ((a) > 0) ends at the outer one. When none
        // closes it, nothing is added and the search goes on from the next token.
        int depth = 0;
        for (size_t j = i + 1; j < tokens.size(); ++j) {
            if (tokens[j].kind == SqlToken::Symbol && tokens[j].text == "(") {
                ++depth;
            } else if (tokens[j].kind == SqlToken::Symbol && tokens[j].text == ")" && --depth == 0) {
                // Cut from the source, not rebuilt from tokens, which would lose blanks and the
                // quotes of names.
                checks.push_back(
                    createTableSql.substr(tokens[i + 1].offset, tokens[j].offset + 1 - tokens[i + 1].offset));
                i = j;
                break;
            }
        }
    }
    return checks;
}

std::string NameAt(const std::vector<SqlToken>& tokens, std::size_t offset) {
    auto it = std::find_if(tokens.begin(), tokens.end(), [&](const SqlToken& t) { return t.offset == offset; });
    // With no token at that offset this equals tokens.size(), which IsName refuses. An offset in
    // the middle of a name finds nothing either.
    size_t i = static_cast<size_t>(it - tokens.begin());
    if (!IsName(tokens, i)) {
        return "";
    }
    std::string name = tokens[i].text;
    while (IsSymbol(tokens, i + 1, '.') && IsName(tokens, i + 2)) {
        name += "." + tokens[i + 2].text;
        i += 2;
    }
    return name;
}

std::vector<std::string> TablesNamed(const std::vector<SqlToken>& tokens) {
    std::vector<std::string> defined; // WITH name AS (...)
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (IsName(tokens, i) && IsKeyword(tokens[i + 1], "AS") && IsSymbol(tokens, i + 2, '(')) {
            defined.push_back(tokens[i].text);
        }
    }
    std::vector<std::string> tables;
    // Each parenthesis gets its own flag, so a subquery's commas do not disturb the list around
    // it. In "FROM a, (SELECT x, y FROM b) s, c" the comma after x is ignored, while the one after
    // s expects a table again: a, b, c.
    std::vector<bool> inFrom{false}; // per depth of parentheses: inside a FROM list
    bool expect = false;             // the next name is a table's
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (IsSymbol(tokens, i, '(')) {
            inFrom.push_back(false);
            expect = false;
        } else if (IsSymbol(tokens, i, ')')) {
            // The outermost flag stays even when a parenthesis closes too many, because back() on
            // an empty vector is undefined.
            if (inFrom.size() > 1) {
                inFrom.pop_back();
            }
            expect = false;
        } else if (IsAnyKeyword(t, {"FROM", "JOIN"})) {
            inFrom.back() = true;
            expect = true;
        } else if (IsAnyKeyword(t, {"WHERE", "GROUP", "ORDER", "LIMIT", "HAVING", "WINDOW", "UNION", "EXCEPT",
                                    "INTERSECT", "ON", "USING", "SELECT", "VALUES"})) {
            inFrom.back() = false;
            expect = false;
        } else if (IsSymbol(tokens, i, ',')) {
            expect = inFrom.back();
        } else if (expect && IsName(tokens, i)) {
            // Reached after the keyword branches, which must come first because keywords pass
            // IsName too. Clearing the flag keeps an alias after the table from being read as
            // another table.
            expect = false;
            size_t last = i;
            while (IsSymbol(tokens, last + 1, '.') && IsName(tokens, last + 2)) {
                last += 2;
            }
            const std::string& name = tokens[last].text;
            const bool function = IsSymbol(tokens, last + 1, '(');
            if (!function && std::find(defined.begin(), defined.end(), name) == defined.end()) {
                // Repeats are kept: a table joined to itself is listed twice.
                tables.push_back(name);
            }
            i = last;
        }
    }
    return tables;
}

} // namespace arsenal::data
