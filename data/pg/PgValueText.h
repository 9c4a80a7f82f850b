#pragma once
// Numbers and binary data in the text forms the server writes and reads them: the shortest text
// of a double and the server's words for the special ones, a numeric's digits kept exactly, and
// bytea's hexadecimal digits. A register copy's values go to the server and come back in these.

#include "data/import/RegisterCopy.h"

#include <string>
#include <string_view>

namespace arsenal::data::pg {

// Shortest text that reads back to the same number; the server's words for the special ones.
std::string RealText(double v);
// NaN, Infinity, -Infinity as the server writes them; false for any other text.
bool SpecialReal(std::string_view t, double& v);

// A decimal number as its significant digits and the power of ten they are scaled by:
// -12.340 is {true, "1234", -2}. Zero has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool operator==(const Decimal& o) const {
        return negative == o.negative && digits == o.digits && exponent == o.exponent;
    }
};

// Reads [+-]digits[.digits][e[+-]digits] (at least one digit before the exponent).
bool ParseDecimal(std::string_view t, Decimal& d);

// A number of a numeric column: an integer that fits as one, else the double that shows exactly
// its digits, else its digits themselves ("1234e-2"), which go to `buffer`.
bool NumericValue(std::string_view t, CopyValue& out, std::string& buffer);

// Pairs of hexadecimal digits, either case, as the bytes they stand for; false for anything else.
bool FromHex(std::string_view hex, std::string& out);

} // namespace arsenal::data::pg
