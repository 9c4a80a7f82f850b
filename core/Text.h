#pragma once
// Small text helpers every layer shares, written once. They work on UTF-8 bytes and never ask
// the locale: a byte of a Cyrillic letter is never taken for a letter of some code page.

#include <string>
#include <string_view>
#include <vector>

namespace arsenal {

// Latin letters in upper case, every other byte unchanged: for type names and keywords.
std::string UpperAscii(std::string_view text);

// The text without its leading and trailing blanks (space, tab, line ends, vertical tab, form feed).
std::string TrimBlanks(std::string_view text);

// The parts of the text between the separators, empty ones kept: "a,,b" gives "a", "", "b", and
// an empty text one empty part.
std::vector<std::string> Split(std::string_view text, char separator);

// The items, each spelt by `spell`, with the separator between them.
template <class Items, class Spell> std::string Join(const Items& items, std::string_view separator, Spell spell) {
    std::string out;
    bool first = true;
    for (const auto& item : items) {
        if (!first) {
            out += separator;
        }
        first = false;
        out += spell(item);
    }
    return out;
}

inline std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    return Join(parts, separator, [](const std::string& part) -> const std::string& { return part; });
}

} // namespace arsenal
