/*
 * Folds Latin and Cyrillic capitals in UTF-8 text to lower case, so that two names compare equal
 * whatever their case.
 */
#include "core/Names.h"

namespace arsenal {

unsigned LowerCyrillic(unsigned cp) {
    if (cp >= 0x0410 && cp <= 0x042F) {
        return cp + 0x20; // А..Я
    }
    if (cp >= 0x0400 && cp <= 0x040F) {
        return cp + 0x50; // Ѐ..Џ, Ё among them
    }
    return cp;
}

std::string FoldCase(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            // Lead bytes D0 and D1 cover U+0400 to U+047F, and the folded letter also takes two
            // bytes, so the length holds: Ё, D0 81, is 0x401, becomes 0x451 and is written D1 91.
            const unsigned cp = LowerCyrillic(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    return a == b || FoldCase(a) == FoldCase(b);
}

} // namespace arsenal
