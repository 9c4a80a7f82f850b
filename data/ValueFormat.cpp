/*
 * Turns stored values into the text a grid shows and typed text back into stored values.
 * DisplayText chooses by the kind of the value before the field's type, and for dates tries a
 * direct read of the digits before the general ParseDateTime; the two must agree on what they
 * show. ParseDisplayText goes the other way by the field's type, so FieldDefFromDeclaredType,
 * which derives type, size and scale from a column's declaration, settles what that column
 * accepts. Nothing is remembered between calls. The date readers report failure as nullopt, while
 * ParseDisplayText throws.
 */
#include "data/ValueFormat.h"

#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/DateInput.h"
#include "data/ExactDecimal.h"
#include "data/Messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace arsenal::data {

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table unchecked, so a caller must have tested it for 1..12; both calendar
// checks below rely on the left-to-right order of || for that.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Reads 1..maxDigits digits at p; returns false when there is none.
bool ReadNumber(const std::string& s, size_t& p, int maxDigits, int& out) {
    size_t start = p;
    out = 0;
    // Stopping at the limit is no failure: "123" read with two digits gives 12 and leaves p at the
    // 3, for the caller's next check to refuse.
    while (p < s.size() && p - start < static_cast<size_t>(maxDigits) &&
           std::isdigit(static_cast<unsigned char>(s[p]))) {
        out = out * 10 + (s[p] - '0');
        ++p;
    }
    return p > start;
}

// Moves p only on a match, so a failed try costs nothing and can test for an optional part.
bool Expect(const std::string& s, size_t& p, char c) {
    if (p < s.size() && s[p] == c) {
        ++p;
        return true;
    }
    return false;
}

// Checks the shape alone: the ranges, and whether anything follows p, are left to ParseDateTime.
bool ParseTime(const std::string& s, size_t& p, DateTime& dt) {
    if (!ReadNumber(s, p, 2, dt.hour) || !Expect(s, p, ':') || !ReadNumber(s, p, 2, dt.minute)) {
        return false;
    }
    if (Expect(s, p, ':')) {
        if (!ReadNumber(s, p, 2, dt.second)) {
            return false;
        }
        if (Expect(s, p, '.')) {
            // The fraction needs one to nine digits but is dropped, not rounded: 10:20:30.999
            // stays at 30 seconds.
            int ignored = 0;
            if (!ReadNumber(s, p, 9, ignored)) {
                return false;
            }
        }
    }
    return true;
}

std::string FieldTypeName(TFieldType type) {
    switch (type) {
    case ftInteger:
        return "целое число";
    case ftFloat:
        return "число";
    case ftFMTBcd:
        return "число из цифр, со знаком и запятой или точкой перед дробной частью";
    case ftBoolean:
        return "да или нет";
    default:
        return "текст";
    }
}

// Never returns, which is why the ftBoolean case of ParseDisplayText can end in this call without
// running on into the default case.
[[noreturn]] void Unconvertible(const FieldDef& field, const std::string& text) {
    throw EDatabaseError(messages::ValueUnfit(text, field.name, FieldTypeName(field.type)));
}

// Shortest text that reads back to the same number, independent of the process locale.
std::string FormatReal(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

std::optional<DateTime> ParseDateTime(const std::string& raw) {
    std::string s = TrimBlanks(raw);
    DateTime dt;
    size_t p = 0;
    int a = 0;
    if (!ReadNumber(s, p, 4, a)) {
        return std::nullopt;
    }
    // The separator after the first number tells the order: 05.03.2024 begins with the day,
    // 2024-03-05 with the year. "2024.03.05" is read as day 2024 and fails the calendar check.
    if (p < s.size() && s[p] == '.') {
        dt.day = a;
        ++p;
        if (!ReadNumber(s, p, 2, dt.month) || !Expect(s, p, '.') || !ReadNumber(s, p, 4, dt.year)) {
            return std::nullopt;
        }
    } else if (p < s.size() && s[p] == '-') {
        dt.year = a;
        ++p;
        if (!ReadNumber(s, p, 2, dt.month) || !Expect(s, p, '-') || !ReadNumber(s, p, 2, dt.day)) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    if (p < s.size()) {
        if (s[p] != ' ' && s[p] != 'T') {
            return std::nullopt;
        }
        while (p < s.size() && (s[p] == ' ' || s[p] == 'T')) {
            ++p;
        }
        // A separator must be followed by a full time, and the time must end the text;
        // "2024-03-05T" is refused because ParseTime finds no digit.
        if (!ParseTime(s, p, dt) || p != s.size()) {
            return std::nullopt;
        }
    }
    // The time parts need no lower bound, since ReadNumber takes no sign. Short years are taken
    // literally: 05.03.24 is the year 24.
    if (dt.year < 1 || dt.month < 1 || dt.month > 12 || dt.day < 1 || dt.day > DaysInMonth(dt.year, dt.month) ||
        dt.hour > 23 || dt.minute > 59 || dt.second > 59) {
        return std::nullopt;
    }
    return dt;
}

std::optional<DateTime> DateTimeFromAccessDays(double td) {
    // Written as a negated range so that NaN, which fails every comparison, is refused as well and
    // never reaches the cast to an integer.
    if (!(td >= -657434.0 && td < 2958466.0)) {
        return std::nullopt;
    }
    // Cuts toward zero because the fraction is a positive time of day even for negative days:
    // -1.25 gives day -1 and 0.25 of a day, which is 29.12.1899 06:00.
    double whole = td < 0 ? -std::floor(-td) : std::floor(td);
    auto days = static_cast<std::int64_t>(whole);
    std::int64_t seconds = std::llround(std::fabs(td - whole) * 86400.0);
    // Rounding to seconds can fill the day: 0.999999 of a day rounds to 86400 seconds, which must
    // become midnight of the next day and not hour 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    // Days since 1970-01-01 to a proleptic Gregorian date.
    std::int64_t z = days - 25569 + 719468;
    // Counts in 400-year eras of 146097 days whose years begin on 1 March, so that a leap day
    // comes last in its year. Day 0 gives z = 693899, era 4, doe 109511, yoe 299 and doy 304,
    // which ends as 30.12.1899.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March: 0 is March, 9 is December, and 10 and 11 are January and
    // February, which belong to the next calendar year and so add one to it below.
    std::int64_t mp = (5 * doy + 2) / 153;
    DateTime dt;
    dt.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    dt.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    dt.year = static_cast<int>(yoe + era * 400 + (dt.month <= 2 ? 1 : 0));
    dt.hour = static_cast<int>(seconds / 3600);
    dt.minute = static_cast<int>(seconds / 60 % 60);
    dt.second = static_cast<int>(seconds % 60);
    // Only the carry from rounding gets here, when the last second of 31.12.9999 rounds up into
    // the year 10000.
    if (dt.year > 9999) {
        return std::nullopt;
    }
    return dt;
}

namespace {

// `value` in decimal with leading zeros to `width` digits, as "%0*d" writes it; without printf,
// which costs more than the rest of showing a row of the log.
void AppendPadded(std::string& out, int value, int width) {
    // The digit loop below works on an unsigned number, so a negative value takes the printf way
    // to keep its sign.
    if (value < 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
        out += buf;
        return;
    }
    char digits[12];
    int n = 0;
    unsigned v = static_cast<unsigned>(value);
    // Digits come out lowest first and are copied back in reverse. The do-while gives zero its one
    // digit, and a number wider than `width` is written whole.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    // Without the max, a number longer than `width` would turn a negative count into a huge size.
    out.append(static_cast<size_t>(std::max(width - n, 0)), '0');
    while (n) {
        out += digits[--n];
    }
}

void AppendTime(std::string& out, const DateTime& dt) {
    AppendPadded(out, dt.hour, 2);
    out += ':';
    AppendPadded(out, dt.minute, 2);
    out += ':';
    AppendPadded(out, dt.second, 2);
}

} // namespace

std::string FormatDateTimeDisplay(const DateTime& dt) {
    std::string out;
    out.reserve(19);
    AppendPadded(out, dt.day, 2);
    out += '.';
    AppendPadded(out, dt.month, 2);
    out += '.';
    AppendPadded(out, dt.year, 4);
    if (dt.hour != 0 || dt.minute != 0 || dt.second != 0) {
        out += ' ';
        AppendTime(out, dt);
    }
    return out;
}

// Writes the time even at midnight, so a four-digit year gives exactly the 19 characters
// ShownStoredForm matches, and texts of this form sort in date order.
std::string FormatDateTimeStorage(const DateTime& dt) {
    std::string out;
    out.reserve(19);
    AppendPadded(out, dt.year, 4);
    out += '-';
    AppendPadded(out, dt.month, 2);
    out += '-';
    AppendPadded(out, dt.day, 2);
    out += ' ';
    AppendTime(out, dt);
    return out;
}

namespace {

// A date in the form the program stores, "yyyy-mm-dd hh:mm:ss", as the grid shows it: the same
// text ParseDateTime and FormatDateTimeDisplay give, read straight from its digits (nearly every
// date of a register is in this form, and a read of every row shows each of them).
std::optional<std::string> ShownStoredForm(const std::string& t) {
    static constexpr char kForm[] = "0000-00-00 00:00:00";
    if (t.size() != sizeof kForm - 1) {
        return std::nullopt;
    }
    for (size_t i = 0; i < t.size(); ++i) {
        // A '0' in kForm stands for any digit; every other character must match itself.
        if (kForm[i] == '0' ? t[i] < '0' || t[i] > '9' : t[i] != kForm[i]) {
            return std::nullopt;
        }
    }
    const auto number = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    // Keeps the same limits as ParseDateTime. A date refused here is refused there too, and
    // DisplayText then shows the stored text unchanged.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || number(11, 2) > 23 ||
        number(14, 2) > 59 || number(17, 2) > 59) {
        return std::nullopt;
    }
    std::string shown;
    shown.reserve(19);
    // Reorders pieces of the text by their offsets: "2024-03-05 14:07:09" becomes "05.03.2024
    // 14:07:09".
    shown.append(t, 8, 2).append(1, '.').append(t, 5, 2).append(1, '.').append(t, 0, 4);
    if (t.compare(11, 8, "00:00:00") != 0) {
        shown.append(1, ' ').append(t, 11, 8);
    }
    return shown;
}

} // namespace

std::string DisplayText(TFieldType type, const Value& value) {
    switch (value.kind) {
    case Value::Null:
        return "";
    case Value::Integer:
        if (type == ftBoolean) {
            return value.integer != 0 ? "True" : "False";
        }
        return std::to_string(value.integer);
    case Value::Real:
        if (type == ftFMTBcd) {
            return DecimalFromReal(value.real);
        }
        // Shows a whole number in an integer field in plain digits, where FormatReal would write
        // 1000000 as "1e+06". The bound keeps the cast exact and sends infinity on to FormatReal.
        if (type == ftInteger && value.real == std::floor(value.real) && std::fabs(value.real) < 9e15) {
            return std::to_string(static_cast<long long>(value.real));
        }
        return FormatReal(value.real);
    case Value::Text:
        if (type == ftDateTime) {
            if (std::optional<std::string> shown = ShownStoredForm(value.text)) {
                return *shown;
            }
            if (auto dt = ParseDateTime(value.text)) {
                return FormatDateTimeDisplay(*dt);
            }
        }
        return value.text;
    }
    return "";
}

Value ParseDisplayText(const FieldDef& field, const std::string& text) {
    // Only a truly empty text gives Null. Blanks alone are refused by the integer, float and
    // boolean cases and kept as they are by a text field.
    if (text.empty()) {
        return Value();
    }
    switch (field.type) {
    case ftInteger: {
        std::string t = TrimBlanks(text);
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(t.c_str(), &end, 10);
        // The empty test is needed because strtoll would leave `end` at the closing zero; *end
        // catches a tail as in "12a". An overflow shows only in errno, hence its reset before the
        // call.
        if (t.empty() || *end != '\0' || errno == ERANGE) {
            Unconvertible(field, text);
        }
        return Value::FromInteger(v);
    }
    case ftFloat: {
        std::string t = TrimBlanks(text);
        for (char& c : t) {
            if (c == ',') {
                c = '.';
            }
        }
        // from_chars takes no leading plus, so it is removed first.
        if (!t.empty() && t[0] == '+') {
            t.erase(0, 1);
        }
        double v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // from_chars also reads "inf" and "nan", which the isfinite test keeps out of the stored
        // values.
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) {
            Unconvertible(field, text);
        }
        return Value::FromReal(v);
    }
    case ftFMTBcd: {
        const std::optional<DecimalText> d = ParseDecimal(text);
        if (!d) {
            Unconvertible(field, text);
        }
        // A scale of -1 sets no limit on the fraction and counts as 0 here, leaving the whole size
        // to the integer digits. With size 10 and scale 2, eight integer digits fit and 123456789
        // is refused. Excess digits raise an error and are not rounded away.
        const int scale = std::max(field.scale, 0);
        if (field.scale >= 0 && d->fractionDigits > scale) {
            throw EDatabaseError(messages::DecimalFractionTooLong(text, field.name, scale));
        }
        if (field.size > 0 && d->integerDigits > field.size - scale) {
            throw EDatabaseError(messages::DecimalTooLarge(text, field.name, field.size - scale));
        }
        return Value::FromText(d->text);
    }
    case ftDateTime: {
        auto dt = ParseTypedDateTime(text);
        if (!dt) {
            throw EDatabaseError(messages::NotADate(TrimBlanks(text), field.name, TypedDateForms()));
        }
        return Value::FromText(FormatDateTimeStorage(*dt));
    }
    case ftBoolean: {
        std::string t = FoldCase(TrimBlanks(text));
        if (t == "true" || t == "1" || t == "да" || t == "yes") {
            return Value::FromInteger(1);
        }
        if (t == "false" || t == "0" || t == "нет" || t == "no") {
            return Value::FromInteger(0);
        }
        Unconvertible(field, text);
    }
    default:
        // The size limits characters, not bytes, and 0 means no limit.
        if (field.size > 0 && Utf8Length(text) > field.size) {
            throw EDatabaseError(messages::ValueTooLong(text, field.name, field.size));
        }
        return Value::FromText(text);
    }
}

int Utf8Length(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a character, so counting the others counts
        // characters: "да" has four bytes and gives 2.
        if ((c & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

FieldDef FieldDefFromDeclaredType(const std::string& name, const std::string& declared) {
    FieldDef def;
    def.name = name;
    std::string t = UpperAscii(declared);
    size_t paren = t.find('(');
    // Without a parenthesis `paren` is npos and substr takes the whole declaration.
    std::string base = TrimBlanks(t.substr(0, paren));
    if (paren != std::string::npos) {
        def.size = std::atoi(t.c_str() + paren + 1);
        const size_t comma = t.find(',', paren);
        // A size without a comma means scale 0, so DECIMAL(10) takes no fraction, while
        // NUMERIC(10, 2) gives size 10 and scale 2.
        def.scale = comma == std::string::npos ? 0 : std::atoi(t.c_str() + comma + 1);
    }
    // The order of the tests decides: exact names come first, then parts of names, so a type
    // holding both INT and CHAR becomes an integer.
    if (base == "DATETIME" || base == "DATE" || base == "TIME" || base == "TIMESTAMP") {
        def.type = ftDateTime;
    } else if (base == "BOOLEAN" || base == "BOOL" || base == "BIT" || base == "YESNO") {
        def.type = ftBoolean;
    } else if (base.find("INT") != std::string::npos) {
        def.type = ftInteger;
    } else if (base.find("CHAR") != std::string::npos || base.find("CLOB") != std::string::npos ||
               base.find("TEXT") != std::string::npos || base.find("MEMO") != std::string::npos) {
        def.type = ftString;
    } else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
               base.find("DOUB") != std::string::npos) {
        def.type = ftFloat;
    } else if (base == "NUMERIC" || base == "DECIMAL" || base == "CURRENCY" || base == "MONEY") {
        def.type = ftFMTBcd;
    } else if (base.empty()) {
        def.type = ftString;
    } else {
        // Read-only because ParseDisplayText would treat an unknown type as plain text and accept
        // anything for it.
        def.type = ftUnknown;
        def.readOnly = true;
    }
    // Drops numbers the type has no use for: TEXT(50) keeps size 50 but loses its scale of 0, and
    // INTEGER(11) loses both.
    if (def.type != ftFMTBcd) {
        def.scale = -1;
        if (def.type != ftString) {
            def.size = 0;
        }
    } else if (paren == std::string::npos) {
        def.scale = -1;
    }
    return def;
}

} // namespace arsenal::data
