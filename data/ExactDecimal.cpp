/*
 * Turns decimal text into normalised digits with their counts, and doubles into decimal text.
 * Parsing works on characters throughout, so no digit is lost to binary rounding, however long the
 * number.
 */
#include "data/ExactDecimal.h"

#include <charconv>
#include <cmath>

namespace arsenal::data {

std::optional<DecimalText> ParseDecimal(const std::string& raw) {
    const size_t first = raw.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::string s = raw.substr(first, raw.find_last_not_of(" \t\r\n") - first + 1);
    size_t p = 0;
    bool negative = false;
    if (s[p] == '-' || s[p] == '+') {
        negative = s[p] == '-';
        ++p;
    }
    std::string integer, fraction;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        integer += s[p++];
    }
    if (p < s.size() && (s[p] == '.' || s[p] == ',')) {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
            fraction += s[p++];
        }
    }
    // Anything left over, as in "1e5" or "1 000", refuses the whole text, and so does a sign or
    // point without digits; ".5" and "5." pass.
    if (p != s.size() || (integer.empty() && fraction.empty())) {
        return std::nullopt;
    }
    // For all zeros the search gives npos, capped here to the length, so "000" becomes empty and
    // counts no integer digits.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    DecimalText d;
    d.integerDigits = static_cast<int>(integer.size());
    const size_t lastFraction = fraction.find_last_not_of('0');
    d.fractionDigits = lastFraction == std::string::npos ? 0 : static_cast<int>(lastFraction + 1);
    // The digits from the first to the last that is not zero.
    const std::string digits = integer + fraction.substr(0, static_cast<size_t>(d.fractionDigits));
    const size_t from = digits.find_first_not_of('0');
    const bool zero = from == std::string::npos;
    // "-0012.3400" gives digits "1234", so 4 significant, with text "-12.3400"; "1200" gives 2,
    // "0.050" gives 1.
    d.significantDigits = zero ? 0 : static_cast<int>(digits.find_last_not_of('0') - from + 1);
    d.text = (negative && !zero ? "-" : "") + (integer.empty() ? std::string("0") : integer) +
             (fraction.empty() ? "" : "." + fraction);
    return d;
}

std::string DecimalFromReal(double value) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // The shorter of fixed and exponent notation is used only when the fixed form does not fit the
    // buffer.
    if (r.ec != std::errc()) {
        r = std::to_chars(buf, buf + sizeof buf, value);
    }
    return std::string(buf, r.ptr);
}

} // namespace arsenal::data
