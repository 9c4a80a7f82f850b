#include "RussianText.h"

#include <algorithm>
#include <regex>

namespace arsenal::test {

namespace {

// Names of programs and formats a Russian sentence writes in Latin letters.
const char* const kProperNames[] = {"SQLite", "Access", "LibreOffice", "Calc", "FIFO", "PostgreSQL"};

bool HasCyrillic(const std::string& text) {
    // Every Cyrillic letter of the basic block is D0 or D1 followed by a continuation byte.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xD0 || c == 0xD1) {
            return true;
        }
    }
    return false;
}

void Erase(std::string& text, const std::string& part) {
    if (part.empty()) {
        return;
    }
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.replace(at, part.size(), " ");
    }
}

} // namespace

std::vector<std::string> NonRussianWords(const std::string& message, const std::vector<std::string>& names) {
    if (!HasCyrillic(message)) {
        return {message};
    }
    std::string rest = message;
    for (const std::string& name : names) {
        Erase(rest, name);
    }
    static const std::regex quoted("\"[^\"]*\"|«[^»]*»");
    rest = std::regex_replace(rest, quoted, " ");
    static const std::regex latinWord("[A-Za-z]+");
    std::vector<std::string> words;
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), latinWord); it != std::sregex_iterator(); ++it) {
        const std::string word = it->str();
        if (std::find(std::begin(kProperNames), std::end(kProperNames), word) == std::end(kProperNames)) {
            words.push_back(word);
        }
    }
    return words;
}

} // namespace arsenal::test
