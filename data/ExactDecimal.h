#pragma once
// Exact decimal numbers (ftFMTBcd) as the text of their digits, read, checked and written without
// a double: what a numeric column of a server or a DECIMAL column of a file keeps.

#include <optional>
#include <string>

namespace arsenal::data {

struct DecimalText {
    // "-" only before a number that is not zero, the integer digits without leading zeros ("0"
    // when there are none), then "." and the fraction's digits as given, when it has any.
    std::string text;
    int integerDigits = 0;     // before the point, leading zeros not counted
    int fractionDigits = 0;    // after the point, trailing zeros not counted
    int significantDigits = 0; // from the first digit that is not zero to the last one
};

// Plain decimal notation: blanks around, an optional sign, digits with "." or "," before the
// fraction; at least one digit. Exponents, group separators and words are nullopt.
std::optional<DecimalText> ParseDecimal(const std::string& text);

// The shortest plain decimal that reads back as this double: 0.1 "0.1", 1e20 "100000000000000000000".
std::string DecimalFromReal(double value);

} // namespace arsenal::data
