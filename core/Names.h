#pragma once
// Names as the program's users and files spell them, compared without regard to case for Latin
// and Cyrillic letters (Ё and ё are one letter, Ё and Е are not): tables, fields, parameters,
// connection-string keys and the names of automation members.

#include <string>

namespace arsenal {

// The lower-case letter of a Cyrillic capital (А..Я, Ѐ..Џ), given as its code point; any other
// code point unchanged.
unsigned LowerCyrillic(unsigned cp);
// Lower case for Latin and Cyrillic letters, the rest unchanged.
std::string FoldCase(const std::string& text);
bool SameName(const std::string& a, const std::string& b);

} // namespace arsenal
