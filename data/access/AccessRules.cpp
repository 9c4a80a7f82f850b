/*
 * Translates Access default values and validation rules into SQL, as far as they consist of
 * constants and a few fixed forms. Tokens cuts up the whole expression first; AccessDefaultSql and
 * AccessRuleSql then match the list against the shapes they know, with Constant writing the single
 * values. Whatever fits no shape gives nullopt instead of a partial translation. The clock
 * functions written for defaults are SQLite's.
 */
#include "data/access/AccessRules.h"

#include "core/Names.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace arsenal::data {

namespace {

// The text is kept without its quotes, # signs or parentheses; a Call is a name followed by an
// empty pair of parentheses.
struct Token {
    enum Kind { Number, String, Date, Word, Call, Operator } kind;
    std::string text;
};

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The expression's tokens; nullopt for anything this reader does not know (names in brackets,
// arithmetic, text of other characters), which is then not written.
std::optional<std::vector<Token>> Tokens(const std::string& s) {
    std::vector<Token> tokens;
    size_t p = 0;
    while (p < s.size()) {
        const char c = s[p];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++p;
        } else if (IsDigit(c) ||
                   ((c == '-' || c == '+' || c == '.') && p + 1 < s.size() && IsDigit(s[p + 1]) &&
                    (tokens.empty() || tokens.back().kind == Token::Operator || tokens.back().kind == Token::Word))) {
            // A sign belongs to the number only where a value can begin: ">-5" gives an operator
            // and -5, while the minus in "5-3" follows a number and ends the reading with nullopt.
            size_t end = p + 1;
            while (end < s.size() && (IsDigit(s[end]) || s[end] == '.')) {
                ++end;
            }
            tokens.push_back({Token::Number, s.substr(p, end - p)});
            p = end;
        } else if (c == '"' || c == '\'') {
            std::string text;
            size_t q = p + 1;
            for (;; ++q) {
                if (q >= s.size()) {
                    return std::nullopt;
                }
                // A doubled quote stands for one quote inside the text and must be tested before
                // the closing quote: "a""b" gives a"b.
                if (s[q] == c && q + 1 < s.size() && s[q + 1] == c) {
                    text += c;
                    ++q;
                } else if (s[q] == c) {
                    break;
                } else {
                    text += s[q];
                }
            }
            tokens.push_back({Token::String, text});
            p = q + 1;
        } else if (c == '#') {
            const size_t end = s.find('#', p + 1);
            if (end == std::string::npos) {
                return std::nullopt;
            }
            tokens.push_back({Token::Date, s.substr(p + 1, end - p - 1)});
            p = end + 1;
        } else if (IsLetter(c)) {
            size_t end = p;
            while (end < s.size() && (IsLetter(s[end]) || IsDigit(s[end]))) {
                ++end;
            }
            std::string word = s.substr(p, end - p);
            size_t after = end;
            while (after < s.size() && s[after] == ' ') {
                ++after;
            }
            // A call with arguments does not match here; its name becomes a Word, and the
            // parenthesis after it then makes the whole expression unreadable.
            if (after + 1 < s.size() && s[after] == '(' && s[after + 1] == ')') {
                tokens.push_back({Token::Call, word});
                p = after + 2;
            } else {
                tokens.push_back({Token::Word, word});
                p = end;
            }
        } else if (c == '<' || c == '>' || c == '=') {
            std::string op(1, c);
            // Takes the second character together with the first, so that "<>" or ">=" does not
            // fall into two operators.
            if (p + 1 < s.size() && (s[p + 1] == '=' || (c == '<' && s[p + 1] == '>'))) {
                op += s[p + 1];
            }
            tokens.push_back({Token::Operator, op});
            p += op.size();
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

// Doubles each quote so that it cannot end the SQL literal early: O'Neil becomes 'O''Neil'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? "''" : std::string(1, c);
    }
    return out + "'";
}

// #m/d/yyyy[ h:mm[:ss]]# (Access writes dates in its expressions the American way) as the
// register's date text.
std::optional<std::string> DateLiteral(const std::string& text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char rest[8] = {};
    // The count tells the form: 3 is a date alone, 5 adds hours and minutes, 6 the seconds. An
    // hour without minutes gives 4 and is refused, as is 7, which means text after the seconds.
    // 12/31/2024 becomes '2024-12-31 00:00:00'.
    const int n = std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d%7s", &month, &day, &year, &hour, &minute, &second, rest);
    if (n < 3 || n == 4 || n > 6 || month < 1 || month > 12 || day < 1 || day > 31 || year < 100 || year > 9999 ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    char out[80];
    std::snprintf(out, sizeof out, "'%04d-%02d-%02d %02d:%02d:%02d'", year, month, day, hour, minute, second);
    return std::string(out);
}

// One constant value in SQL; nullopt for anything else.
std::optional<std::string> Constant(const Token& t) {
    switch (t.kind) {
    case Token::Number:
        return t.text[0] == '+' ? t.text.substr(1) : t.text;
    case Token::String:
        return Quoted(t.text);
    case Token::Date:
        return DateLiteral(t.text);
    case Token::Word:
        for (const char* yes : {"True", "Yes", "On"}) {
            if (SameName(t.text, yes)) {
                return std::string("1");
            }
        }
        for (const char* no : {"False", "No", "Off"}) {
            if (SameName(t.text, no)) {
                return std::string("0");
            }
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool IsWord(const Token& t, const char* word) {
    return t.kind == Token::Word && SameName(t.text, word);
}

} // namespace

std::optional<std::string> AccessDefaultSql(const std::string& expression) {
    std::optional<std::vector<Token>> tokens = Tokens(expression);
    if (!tokens) {
        return std::nullopt;
    }
    std::vector<Token>& t = *tokens;
    // The leading equals sign is optional, so "=5" and "5" give the same default.
    if (!t.empty() && t[0].kind == Token::Operator && t[0].text == "=") {
        t.erase(t.begin());
    }
    // An empty string means that there is no default to write, which a caller must tell apart from
    // nullopt, an expression that could not be translated.
    if (t.empty() || (t.size() == 1 && IsWord(t[0], "Null"))) {
        return std::string();
    }
    if (t.size() != 1) {
        return std::nullopt;
    }
    // Access's clock is the computer's own, as the clerk sees it.
    if (t[0].kind == Token::Call) {
        if (SameName(t[0].text, "Now")) {
            return std::string("datetime('now', 'localtime')");
        }
        // Midnight is appended so that the value has the same form as the stored dates, which
        // carry a time.
        if (SameName(t[0].text, "Date")) {
            return std::string("date('now', 'localtime') || ' 00:00:00'");
        }
        // A time alone is put on 30.12.1899, day zero of Access dates.
        if (SameName(t[0].text, "Time")) {
            return std::string("'1899-12-30 ' || time('now', 'localtime')");
        }
        return std::nullopt;
    }
    return Constant(t[0]);
}

std::optional<std::string> AccessRuleSql(const std::string& rule, const std::string& field) {
    std::optional<std::vector<Token>> tokens = Tokens(rule);
    if (!tokens || tokens->empty()) {
        return std::nullopt;
    }
    const std::vector<Token>& t = *tokens;
    // Both bounds must be single constants: "Between 1 And 10" becomes field BETWEEN 1 AND 10. The
    // field's text is inserted unchanged here and below, so it must already be in the form SQL
    // needs.
    if (t.size() == 4 && IsWord(t[0], "Between") && IsWord(t[2], "And")) {
        std::optional<std::string> low = Constant(t[1]);
        std::optional<std::string> high = Constant(t[3]);
        if (low && high) {
            return field + " BETWEEN " + *low + " AND " + *high;
        }
        return std::nullopt;
    }
    // Reading t[0] relies on the empty list having been turned away above; the size tells "Is
    // Null" from "Is Not Null".
    if (IsWord(t[0], "Is") && (t.size() == 2 || (t.size() == 3 && IsWord(t[1], "Not"))) && IsWord(t.back(), "Null")) {
        return field + (t.size() == 3 ? " IS NOT NULL" : " IS NULL");
    }
    // A rule without an operator means equality: "5" becomes field = 5, and ">=0" becomes field >=
    // 0.
    std::string op = "=";
    size_t at = 0;
    if (t[0].kind == Token::Operator) {
        op = t[0].text;
        at = 1;
    }
    // Exactly one value may follow, so a compound rule such as ">0 And <10", which has five
    // tokens, is not translated at all.
    if (t.size() != at + 1) {
        return std::nullopt;
    }
    std::optional<std::string> value = Constant(t[at]);
    if (!value) {
        return std::nullopt;
    }
    return field + " " + op + " " + *value;
}

} // namespace arsenal::data
