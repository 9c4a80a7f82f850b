/*
 * Converts numbers and binary data between the server's text and the values a register copy
 * carries. Decimal text is reduced to one normal form, significant digits and a power of ten, so
 * that different spellings of a number compare equal. NumericValue relies on this: it tries an
 * integer, then a double that it prints with RealText and parses again to see whether digits were
 * lost, and last keeps the digits as text. The functions share no state, and those that read text
 * return false when they cannot.
 */
#include "data/pg/PgValueText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace arsenal::data::pg {

std::string RealText(double v) {
    // to_chars would spell these nan and inf, which are not the words SpecialReal matches.
    if (std::isnan(v)) {
        return "NaN";
    }
    if (std::isinf(v)) {
        return v > 0 ? "Infinity" : "-Infinity";
    }
    char buf[64];
    // Without a precision to_chars gives the shortest text that reads back as the same double, far
    // below 64 characters, so its error code is not looked at.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The spelling must match exactly, case included; v is left alone on false.
bool SpecialReal(std::string_view t, double& v) {
    if (t == "NaN") {
        v = std::numeric_limits<double>::quiet_NaN();
    } else if (t == "Infinity") {
        v = std::numeric_limits<double>::infinity();
    } else if (t == "-Infinity") {
        v = -std::numeric_limits<double>::infinity();
    } else {
        return false;
    }
    return true;
}

// "-0.0120e3" gathers the digits 00120 with fraction 4 and exponent 3; without the outer zeros
// they are 12, one trailing zero was dropped, and the exponent becomes 3 - 4 + 1 = 0, so the
// number is -12. On false d may be partly filled.
bool ParseDecimal(std::string_view t, Decimal& d) {
    size_t i = 0;
    d = Decimal();
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        d.negative = t[i] == '-';
        ++i;
    }
    bool any = false;
    int fraction = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            any = true;
            d.digits += c;
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) {
        return false;
    }
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            negative = t[i] == '-';
            ++i;
        }
        const size_t start = i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            exponent = exponent * 10 + (t[i] - '0');
            // Keeps a long run of exponent digits from overflowing the sum.
            if (exponent > 1000000) {
                return false;
            }
        }
        if (i == start) {
            return false;
        }
        exponent = negative ? -exponent : exponent;
    }
    if (i != t.size()) {
        return false;
    }
    const size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d = Decimal(); // zero, whatever its sign
        return true;
    }
    d.digits.erase(0, first);
    const size_t last = d.digits.find_last_not_of('0');
    const int trailing = static_cast<int>(d.digits.size() - last - 1);
    d.digits.erase(last + 1);
    d.exponent = static_cast<int>(exponent) - fraction + trailing;
    return true;
}

bool NumericValue(std::string_view t, CopyValue& out, std::string& buffer) {
    double special = 0;
    if (SpecialReal(t, special)) {
        out.kind = CopyValue::Real;
        out.real = special;
        return true;
    }
    Decimal d;
    if (!ParseDecimal(t, d)) {
        return false;
    }
    // An int64 has at most 19 digits, but 19 digits can still be too many: 9999999999999999999
    // fails in from_chars and goes on to the double.
    if (d.exponent >= 0 && d.digits.size() + static_cast<size_t>(d.exponent) <= 19) {
        const std::string whole = (d.negative ? "-" : "") + (d.digits.empty() ? "0" : d.digits) +
                                  std::string(static_cast<size_t>(d.digits.empty() ? 0 : d.exponent), '0');
        std::int64_t v = 0;
        auto r = std::from_chars(whole.data(), whole.data() + whole.size(), v);
        if (r.ec == std::errc() && r.ptr == whole.data() + whole.size()) {
            out.kind = CopyValue::Integer;
            out.integer = v;
            return true;
        }
    }
    double v = 0;
    // from_chars takes no leading plus. t[0] exists, since ParseDecimal has found a digit.
    auto r = std::from_chars(t.data() + (t[0] == '+' ? 1 : 0), t.data() + t.size(), v);
    Decimal shown;
    // 0.10 prints as 0.1, the same Decimal, and becomes a double. 0.1234567890123456789 prints
    // with fewer digits, so it is kept as the text 1234567890123456789e-19.
    if (r.ec == std::errc() && std::isfinite(v) && ParseDecimal(RealText(v), shown) && shown == d) {
        out.kind = CopyValue::Real;
        out.real = v;
        return true;
    }
    buffer = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
    out.kind = CopyValue::Text;
    out.bytes = buffer;
    return true;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Empty text gives no bytes and true. The digits must come without bytea's \x prefix. An odd
// length leaves out untouched, while a bad digit leaves in it the bytes decoded so far.
bool FromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.clear();
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

} // namespace arsenal::data::pg
