/*
 * Rewrites a dataset's SQL for the server in one pass from left to right, and lines up the values
 * it runs with. PrepareStatement expands the portable functions, then tells each token's kind by
 * its first characters: quoted runs, comments, casts and numbers are copied whole, while markers
 * and plain words are written anew. The marker names it gathers, in the order of their numbers,
 * are what BoundValues walks later, so its first value belongs to $1, the second to $2 and so on.
 */
#include "data/pg/StatementText.h"

#include "core/Names.h"
#include "data/DatabaseError.h"
#include "data/pg/PgDialect.h"

#include <algorithm>

namespace arsenal::data::pg {

namespace {

// Bytes from 0x80 up count as letters, so a Cyrillic name in UTF-8 is read whole without decoding
// it.
bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// Unlike a plain name, a marker's name may start with a digit, and a '$' ends it.
bool IsParameterChar(unsigned char c) {
    // As the datasets' parameter list reads them.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// Index just past a quoted run that starts at `i` with `quote`; a doubled quote stays inside, and
// with `backslashes` (E'...') a backslash escapes the next character.
size_t SkipQuoted(const std::string& s, size_t i, char quote, bool backslashes) {
    for (size_t j = i + 1; j < s.size(); ++j) {
        if (backslashes && s[j] == '\\') {
            ++j;
        } else if (s[j] == quote) {
            // In 'it''s' the quote at 3 has another at 4, so both are passed; the one at 6 closes
            // the run and 7 is returned.
            if (j + 1 < s.size() && s[j + 1] == quote) {
                ++j;
            } else {
                return j + 1;
            }
        }
    }
    // Never closed: the rest of the text counts as quoted, so nothing in it is rewritten.
    return s.size();
}

// A dollar quote "$tag$" starting at i: its length, or 0 when there is none (e.g. "$1").
size_t DollarTag(const std::string& s, size_t i) {
    size_t j = i + 1;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        return 0;
    }
    while (j < s.size() && s[j] != '$') {
        if (!IsNameChar(static_cast<unsigned char>(s[j])) || s[j] == '$') {
            return 0;
        }
        ++j;
    }
    // For "$$" j stops at i + 1 and the length is 2, for "$fn$" it is 4; text that ends before a
    // second '$' has no tag.
    return j < s.size() ? j - i + 1 : 0;
}

size_t SkipBlockComment(const std::string& s, size_t i) {
    int depth = 0;
    for (size_t j = i; j + 1 < s.size(); ++j) {
        if (s[j] == '/' && s[j + 1] == '*') {
            ++depth;
            ++j;
        } else if (s[j] == '*' && s[j + 1] == '/') {
            if (--depth == 0) {
                return j + 2;
            }
            ++j;
        }
    }
    return s.size();
}

size_t SkipBlanks(const std::string& s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) {
        ++i;
    }
    return i;
}

bool NextIsOpenParen(const std::string& s, size_t i) {
    i = SkipBlanks(s, i);
    return i < s.size() && s[i] == '(';
}

} // namespace

// storedName is asked about keywords too, SELECT as much as a table's name, so it must return
// empty for a word that is to stay plain.
PgStatement PrepareStatement(const std::string& written,
                             const std::function<std::string(const std::string&)>& storedName) {
    // Written out first: their SQL may use an argument more than once, and the names and
    // parameters in it are then read as the datasets wrote them.
    const std::string sql = PgSql().WriteOutPortable(written);
    PgStatement out;
    std::string& text = out.sql;
    text.reserve(sql.size() + 16);
    std::string previousWord; // the last plain word written, folded
    size_t i = 0;
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        size_t end = i + 1;
        if (c == '\'') {
            end = SkipQuoted(sql, i, '\'', false);
        } else if (c == '"') {
            end = SkipQuoted(sql, i, '"', false);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The comment stops before its newline, which the next turn copies, so the text after
            // it stays out of the comment.
            end = sql.find('\n', i);
            end = end == std::string::npos ? sql.size() : end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            end = SkipBlockComment(sql, i);
        } else if (c == '$') {
            const size_t tag = DollarTag(sql, i);
            if (tag) {
                // The whole tag is searched for, so a "$$" inside a "$fn$" body does not close it.
                const size_t close = sql.find(sql.substr(i, tag), i + tag);
                end = close == std::string::npos ? sql.size() : close + tag;
            } else {
                while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') {
                    ++end;
                }
            }
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            // A cast: the type name after it is the server's, not a stored name.
            end = i + 2;
            while (end < sql.size() && sql[end] == ' ') {
                ++end;
            }
            while (end < sql.size() && IsNameChar(static_cast<unsigned char>(sql[end]))) {
                ++end;
            }
        } else if (c == ':' && i + 1 < sql.size() && IsParameterChar(static_cast<unsigned char>(sql[i + 1]))) {
            // The "::" test has to come first: otherwise the second colon of "x::text" would start
            // a marker named text.
            end = i + 1;
            while (end < sql.size() && IsParameterChar(static_cast<unsigned char>(sql[end]))) {
                ++end;
            }
            const std::string name = sql.substr(i + 1, end - i - 1);
            // ":a, :b, :A" becomes "$1, $2, $1": the third name matches the first, so it takes
            // that number and adds no parameter.
            size_t number = 0;
            while (number < out.parameters.size() && !SameName(out.parameters[number], name)) {
                ++number;
            }
            if (number == out.parameters.size()) {
                out.parameters.push_back(name);
            }
            text += "$" + std::to_string(number + 1);
            i = end;
            continue;
        } else if (c >= '0' && c <= '9') {
            // Letters are taken along with the digits, else the "e5" of "1e5" would be looked up
            // as a name.
            while (end < sql.size() && (IsNameChar(static_cast<unsigned char>(sql[end])) || sql[end] == '.')) {
                ++end;
            }
        } else if (IsNameStart(c)) {
            while (end < sql.size() && IsNameChar(static_cast<unsigned char>(sql[end]))) {
                ++end;
            }
            const std::string word = sql.substr(i, end - i);
            // Must be caught before the lookup: with E taken as a plain word, the quote would be
            // read without backslashes and E'it\'s' would end at its escaped quote.
            if ((word == "E" || word == "e") && end < sql.size() && sql[end] == '\'') {
                end = SkipQuoted(sql, end, '\'', true);
                text.append(sql, i, end - i);
                i = end;
                continue;
            }
            // A function's name, or a type after AS (in a cast), is the server's own.
            std::string stored;
            if (!NextIsOpenParen(sql, end) && previousWord != "as") {
                stored = storedName(word);
            }
            text += stored.empty() ? word : QuoteName(stored);
            previousWord = FoldCase(word);
            i = end;
            continue;
        }
        // Also copies, one character at a time, whatever no branch claimed: blanks, commas,
        // operators.
        text.append(sql, i, end - i);
        i = end;
    }
    return out;
}

// Gives one value for each number, however often the text repeats it. Parameters the statement
// does not name are ignored, and of two with the same name the first is used.
std::vector<std::string> BoundValues(const PgStatement& statement,
                                     const std::vector<std::pair<std::string, std::string>>& params) {
    std::vector<std::string> values;
    for (const std::string& name : statement.parameters) {
        const auto found =
            std::find_if(params.begin(), params.end(), [&](const auto& p) { return SameName(p.first, name); });
        if (found == params.end()) {
            throw EDatabaseError("Параметр \":" + name + "\" запроса не задан.", EDatabaseError::Kind::Missing);
        }
        values.push_back(found->second);
    }
    return values;
}

} // namespace arsenal::data::pg
