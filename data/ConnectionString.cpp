/*
 * Turns a database path into a connection string and splits such a string back into ordered key
 * and value pairs. The builder quotes a path that holds separators, and the parser takes the
 * quotes off again, so a path with a semicolon comes back whole. Parsing moves one position
 * through the text, a part at a time, and throws on a malformed part instead of guessing; a lookup
 * then scans the pairs it returned.
 */
#include "data/ConnectionString.h"

#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/ValueFormat.h"

namespace arsenal::data {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Unquoted, such a value would end early, split, or lose its blanks.
bool NeedsQuotes(const std::string& value) {
    if (value.empty()) {
        return false;
    }
    if (IsBlank(value.front()) || IsBlank(value.back())) {
        return true;
    }
    return value.find_first_of(";=\"'") != std::string::npos;
}

// Only the double quote is doubled, because it is the one that encloses: a"b becomes "a""b", while
// an apostrophe passes unchanged.
std::string Quote(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

} // namespace

std::string BuildConnectionString(const std::string& path) {
    return std::string("Provider=") + kJetProvider + ";Data Source=" + (NeedsQuotes(path) ? Quote(path) : path) +
           ";Persist Security Info=False";
}

ConnectionStringPairs ParseConnectionString(const std::string& text) {
    ConnectionStringPairs pairs;
    size_t p = 0;
    while (p < text.size()) {
        size_t eq = text.find('=', p);
        size_t semi = text.find(';', p);
        // A semicolon ahead of the next '=' closes a part that has no value. A blank part, as in
        // ";;", is skipped; one with text throws.
        if (semi != std::string::npos && (eq == std::string::npos || semi < eq)) {
            if (!TrimBlanks(text.substr(p, semi - p)).empty()) {
                throw EDatabaseError(messages::ConnectionPartWithoutValue(TrimBlanks(text.substr(p, semi - p))));
            }
            p = semi + 1;
            continue;
        }
        if (eq == std::string::npos) {
            if (!TrimBlanks(text.substr(p)).empty()) {
                throw EDatabaseError(messages::ConnectionPartWithoutValue(TrimBlanks(text.substr(p))));
            }
            break;
        }
        std::string key = TrimBlanks(text.substr(p, eq - p));
        p = eq + 1;
        while (p < text.size() && IsBlank(text[p])) {
            ++p;
        }
        std::string value;
        if (p < text.size() && (text[p] == '"' || text[p] == '\'')) {
            char q = text[p++];
            bool closed = false;
            while (p < text.size()) {
                if (text[p] == q) {
                    // Two quotes in a row stand for one inside the value; a single one ends it.
                    if (p + 1 < text.size() && text[p + 1] == q) {
                        value += q;
                        p += 2;
                        continue;
                    }
                    ++p;
                    closed = true;
                    break;
                }
                value += text[p++];
            }
            if (!closed) {
                throw EDatabaseError(messages::ConnectionQuoteOpen(key));
            }
            while (p < text.size() && IsBlank(text[p])) {
                ++p;
            }
            // After the closing quote only blanks may precede the semicolon, so k="a"b is refused
            // rather than cut to a.
            if (p < text.size() && text[p] != ';') {
                throw EDatabaseError(messages::ConnectionNoSemicolon(key));
            }
        } else {
            // An unquoted value runs to the next semicolon, so a later '=' belongs to it: k=a=b
            // gives a=b.
            size_t end = text.find(';', p);
            if (end == std::string::npos) {
                end = text.size();
            }
            value = TrimBlanks(text.substr(p, end - p));
            p = end;
        }
        if (p < text.size()) {
            ++p; // the ';'
        }
        pairs.emplace_back(key, value);
    }
    return pairs;
}

std::optional<std::string> ConnectionStringValue(const ConnectionStringPairs& pairs, const std::string& key) {
    // With a repeated key the first pair wins.
    for (const auto& [k, v] : pairs) {
        if (SameName(k, key)) {
            return v;
        }
    }
    return std::nullopt;
}

} // namespace arsenal::data
