/*
 * Decides how a column of the source is declared on the server and carries its values there and
 * back without loss. PgColumn::For picks the kind from the declared type and TypeSql names it for
 * the server. KeepValue turns a source value into the form the column keeps, or says why it
 * cannot; PgText then writes that form as the server's text, and ValueFromServer reads such text
 * back into the same form, so the two sides can be compared. PgDefault sends a default through the
 * same steps. Results often are views into the caller's input or buffer, which must outlive them.
 */
#include "data/pg/PgColumns.h"

#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/ValueFormat.h"
#include "data/pg/PgValueText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace arsenal::data::pg {

namespace {

// The most characters a varchar may be declared with; a longer size is text of any length.
constexpr int kMaxVarchar = 10485760;
// Integers a double holds exactly.
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;

// The caller checks the length first, as nothing here does. At most six digits are read at a time,
// so the int cannot overflow.
bool Digits(std::string_view t, size_t at, size_t n, int& value) {
    value = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9') {
            return false;
        }
        value = value * 10 + (t[i] - '0');
    }
    return true;
}

// Whether the text is a date in the stored form already, "yyyy-mm-dd hh:mm:ss" and perhaps a
// fraction, as nearly every date of a register is: then it needs no parsing and no new text.
bool InStoredForm(std::string_view t) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size test stands first because the indexes after it rely on at least 19 characters.
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':' ||
        !Digits(t, 0, 4, year) || !Digits(t, 5, 2, month) || !Digits(t, 8, 2, day) || !Digits(t, 11, 2, hour) ||
        !Digits(t, 14, 2, minute) || !Digits(t, 17, 2, second)) {
        return false;
    }
    if (t.size() > 19) {
        int ignored = 0;
        // Refuses a lone point (20 characters), more than six digits (over 26) and a trailing
        // zero: ".50" has to go through parsing to become ".5", or equal times would differ as
        // text.
        if (t[19] != '.' || t.size() == 20 || t.size() > 26 || !Digits(t, 20, t.size() - 20, ignored) ||
            t.back() == '0') {
            return false;
        }
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before it indexes kDays. February gets a 29th day in 2024 and 2000, not
    // in 1900.
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 &&
           day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0) && hour <= 23 && minute <= 59 && second <= 59;
}

// A date in the stored form, with the fraction of a second the text has (trailing zeros left
// out): `text` itself when it is in that form, else made in `buffer`.
std::string KeepTimestamp(std::string_view text, std::string_view& kept, std::string& buffer) {
    if (InStoredForm(text)) {
        kept = text;
        return "";
    }
    const std::optional<DateTime> dt = ParseDateTime(std::string(text));
    if (!dt) {
        return "это не дата";
    }
    std::string fraction;
    const std::string t = TrimBlanks(text);
    const size_t colon = t.rfind(':');
    // Looked for only after the last colon, so that the points of a date such as 06.05.2024 are
    // not taken for a fraction; text without a colon has none.
    const size_t point = colon == std::string_view::npos ? std::string_view::npos : t.find('.', colon);
    if (point != std::string_view::npos) {
        fraction = std::string(t.substr(point + 1));
        // "500" becomes "5". For "000" nothing but zeros is found, npos + 1 wraps to 0 and the
        // whole fraction goes.
        fraction.erase(fraction.find_last_not_of('0') + 1);
    }
    // Measured after the zeros are gone, so seven digits such as "1234560" still pass as six.
    if (fraction.size() > 6) {
        return "доли секунды в ней точнее миллионных, а сервер хранит их до миллионных";
    }
    buffer = FormatDateTimeStorage(*dt) + (fraction.empty() ? "" : "." + fraction);
    kept = buffer;
    return "";
}

// Doubles single quotes: O'Neil becomes 'O''Neil'. Backslashes stay single, as the server reads
// them literally while standard_conforming_strings is on, its default; the \x of bytea relies on
// it.
std::string QuotedLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? "''" : std::string(1, c);
    }
    return out + "'";
}

// A literal of the source's SQL as a value; false for anything else.
bool LiteralValue(std::string_view t, CopyValue& v, std::string& buffer) {
    const std::string upper = UpperAscii(t);
    if (upper == "TRUE" || upper == "FALSE") {
        v.kind = CopyValue::Integer;
        v.integer = upper == "TRUE" ? 1 : 0;
        return true;
    }
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') {
        buffer.clear();
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            if (t[i] == '\'') {
                // A quote inside must be one of a pair, and the pair may not use up the closing
                // quote: 'a''b' gives a'b, while 'a'' is refused.
                if (t[i + 1] != '\'' || i + 2 >= t.size()) {
                    return false;
                }
                ++i;
            }
            buffer += t[i];
        }
        v.kind = CopyValue::Text;
        v.bytes = buffer;
        return true;
    }
    if (t.size() >= 3 && (t[0] == 'x' || t[0] == 'X') && t[1] == '\'' && t.back() == '\'') {
        v.kind = CopyValue::Blob;
        v.bytes = {};
        if (!FromHex(t.substr(2, t.size() - 3), buffer)) {
            return false;
        }
        v.bytes = buffer;
        return true;
    }
    Decimal d;
    if (!ParseDecimal(t, d)) {
        return false;
    }
    // std::from_chars does not take a leading plus, so it is stepped over.
    const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
    const char* end = t.data() + t.size();
    if (t.find_first_of(".eE") == std::string_view::npos) {
        v.kind = CopyValue::Integer;
        auto r = std::from_chars(begin, end, v.integer);
        // The whole text must be used up, and a number beyond 64 bits, such as
        // 9223372036854775808, is refused rather than rounded to a double.
        return r.ec == std::errc() && r.ptr == end;
    }
    v.kind = CopyValue::Real;
    auto r = std::from_chars(begin, end, v.real);
    return r.ec == std::errc() && r.ptr == end;
}

} // namespace

// Accepts just what the server takes as UTF-8, so bad text is found before it is sent. The lead
// byte gives the number of continuation bytes; C0, C1 and anything above F4 can start no valid
// character.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte itself is in the remainder, so a character cut off at the end has at most
        // `extra` bytes left.
        if (s.size() - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        // E0 80 80 has the right shape but spells 0 in three bytes, so it is overlong; surrogates
        // and F4 90 80 80, which is 110000 hex, are no characters either.
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

PgColumn PgColumn::For(const std::string& declaredType) {
    const FieldDef def = FieldDefFromDeclaredType("", declaredType);
    const std::string upper = UpperAscii(declaredType);
    PgColumn c;
    switch (def.type) {
    case ftInteger:
        c.kind = Integer;
        break;
    case ftFloat:
        c.kind = Real;
        break;
    case ftFMTBcd:
        c.kind = Numeric;
        break;
    case ftDateTime:
        c.kind = Timestamp;
        break;
    case ftBoolean:
        c.kind = Boolean;
        break;
    case ftString:
        c.kind = Text;
        // Size 0 stands for no limit, and TypeSql then writes text instead of varchar.
        c.size = def.size > 0 && def.size <= kMaxVarchar ? def.size : 0;
        break;
    default:
        c.kind = upper.find("BLOB") != std::string::npos ? Bytes : Text;
        break;
    }
    return c;
}

std::string PgColumn::TypeSql() const {
    switch (kind) {
    case Integer:
        return "bigint";
    case Real:
        return "double precision";
    case Numeric:
        return "numeric";
    case Boolean:
        return "boolean";
    case Timestamp:
        return "timestamp";
    case Bytes:
        return "bytea";
    case Text:
        break;
    }
    return size > 0 ? "varchar(" + std::to_string(size) + ")" : "text";
}

// Returns an empty string when the value fits, else the reason for the person. `kept` starts as a
// copy, so the cases below change only what the column stores differently; its bytes may point
// into `value` or `buffer`.
std::string KeepValue(const PgColumn& column, const CopyValue& value, CopyValue& kept, std::string& buffer) {
    kept = value;
    if (value.kind == CopyValue::Null) {
        return "";
    }
    switch (column.kind) {
    case PgColumn::Integer:
        // 3.0 is kept as 3 and 3.5 is refused. The upper bound is exclusive because 2^63 is one
        // above the largest 64-bit integer and casting it would be undefined; infinity fails the
        // range and NaN the first comparison.
        if (value.kind == CopyValue::Real && std::nearbyint(value.real) == value.real && value.real >= -0x1p63 &&
            value.real < 0x1p63) {
            kept.kind = CopyValue::Integer;
            kept.integer = static_cast<std::int64_t>(value.real);
        }
        return kept.kind == CopyValue::Integer ? "" : "поле хранит целые числа";
    case PgColumn::Real:
        if (value.kind == CopyValue::Integer) {
            // Past 2^53 neighbouring integers share a double: 9007199254740993 would come back as
            // 9007199254740992.
            if (value.integer > kExactInDouble || value.integer < -kExactInDouble) {
                return "в поле чисел с плавающей точкой такое большое целое число не помещается без потерь";
            }
            kept.kind = CopyValue::Real;
            kept.real = static_cast<double>(value.integer);
        }
        // The server's NaN has no sign or payload, so all NaNs become the one that reading back
        // gives.
        if (kept.kind == CopyValue::Real && std::isnan(kept.real)) {
            kept.real = std::numeric_limits<double>::quiet_NaN();
        }
        return kept.kind == CopyValue::Real ? "" : "поле хранит числа";
    case PgColumn::Numeric:
        if (value.kind == CopyValue::Text) {
            return NumericValue(TrimBlanks(value.bytes), kept, buffer) ? "" : "поле хранит числа";
        }
        if (value.kind == CopyValue::Real && std::isnan(value.real)) {
            kept.real = std::numeric_limits<double>::quiet_NaN();
        }
        return value.kind == CopyValue::Blob ? "поле хранит числа" : "";
    case PgColumn::Boolean:
        if (value.kind == CopyValue::Real && (value.real == 0 || value.real == 1)) {
            kept.kind = CopyValue::Integer;
            kept.integer = value.real == 1 ? 1 : 0;
        }
        return kept.kind == CopyValue::Integer && (kept.integer == 0 || kept.integer == 1)
                   ? ""
                   : "поле «да/нет» хранит только 1 (да) и 0 (нет)";
    case PgColumn::Timestamp: {
        if (value.kind != CopyValue::Text) {
            return "это не дата";
        }
        return KeepTimestamp(value.bytes, kept.bytes, buffer);
    }
    case PgColumn::Text:
        if (value.kind != CopyValue::Text) {
            return "поле хранит текст";
        }
        if (!IsValidUtf8(value.bytes)) {
            return "текст записан не в кодировке UTF-8";
        }
        // A zero byte is valid UTF-8, so the check above lets it through and it needs one of its
        // own.
        if (value.bytes.find('\0') != std::string_view::npos) {
            return "в тексте есть символ с кодом 0, которого сервер в тексте не хранит";
        }
        // Characters are counted, not bytes, as varchar(n) does; the count comes after the
        // encoding check, so it runs on valid text.
        if (column.size > 0 && Utf8Length(std::string(value.bytes)) > column.size) {
            return "в поле помещается не больше " + std::to_string(column.size) + " символов";
        }
        return "";
    case PgColumn::Bytes:
        return value.kind == CopyValue::Blob ? "" : "поле хранит двоичные данные";
    }
    return "";
}

// Expects a value KeepValue has accepted. The view points to `scratch`, to the kept bytes or to a
// literal. NULL and empty text both come out empty, so the caller must tell them apart by the
// kind.
std::string_view PgText(const PgColumn& column, const CopyValue& kept, std::string& scratch) {
    switch (kept.kind) {
    case CopyValue::Null:
        return {};
    case CopyValue::Integer:
        if (column.kind == PgColumn::Boolean) {
            return kept.integer ? "t" : "f";
        }
        scratch = std::to_string(kept.integer);
        return scratch;
    case CopyValue::Real:
        scratch = RealText(kept.real);
        return scratch;
    case CopyValue::Text:
        return kept.bytes;
    case CopyValue::Blob: {
        static const char kHex[] = "0123456789abcdef";
        scratch = "\\x";
        scratch.reserve(2 + kept.bytes.size() * 2);
        for (char c : kept.bytes) {
            // Without the cast a byte from 80 hex up could be negative and index before kHex. The
            // bytes 0A FF become \x0aff.
            const auto b = static_cast<unsigned char>(c);
            scratch += kHex[b >> 4];
            scratch += kHex[b & 0xF];
        }
        return scratch;
    }
    }
    return {};
}

// The text must be of a field that is not NULL, as nothing here can tell. Timestamps go through
// the same function as in KeepValue, so both sides end in one form.
CopyValue ValueFromServer(const PgColumn& column, std::string_view text, std::string& buffer) {
    CopyValue v;
    bool read = false;
    switch (column.kind) {
    case PgColumn::Integer: {
        v.kind = CopyValue::Integer;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v.integer);
        read = r.ec == std::errc() && r.ptr == text.data() + text.size();
        break;
    }
    case PgColumn::Real: {
        v.kind = CopyValue::Real;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v.real);
        // SpecialReal has the first say, on the words for values that are not ordinary numbers;
        // otherwise the whole text must have been read as one.
        read = SpecialReal(text, v.real) || (r.ec == std::errc() && r.ptr == text.data() + text.size());
        break;
    }
    case PgColumn::Numeric:
        read = NumericValue(text, v, buffer);
        break;
    case PgColumn::Boolean:
        v.kind = CopyValue::Integer;
        v.integer = text == "t" ? 1 : 0;
        read = text == "t" || text == "f";
        break;
    case PgColumn::Timestamp:
        v.kind = CopyValue::Text;
        read = KeepTimestamp(text, v.bytes, buffer).empty();
        break;
    case PgColumn::Text:
        v.kind = CopyValue::Text;
        v.bytes = text;
        read = true;
        break;
    case PgColumn::Bytes:
        v.kind = CopyValue::Blob;
        read = text.substr(0, 2) == "\\x" && FromHex(text.substr(2), buffer);
        v.bytes = buffer;
        break;
    }
    if (!read) {
        // Stops the work rather than pass on a value misread; the message quotes at most 40 bytes
        // of it.
        throw EDatabaseError("Сервер вернул значение \"" + std::string(text.substr(0, 40)) +
                             "\", которое не читается как значение типа " + column.TypeSql() + ".");
    }
    return v;
}

// True with an empty `sql` means the column has no default; false means the default cannot be
// carried over, which the caller must not take for none.
bool PgDefault(const PgColumn& column, const std::string& sourceDefault, std::string& sql) {
    sql.clear();
    std::string t = TrimBlanks(sourceDefault);
    // ((0)) is peeled to 0. An expression such as (1)+(2) loses its outer signs too, but what is
    // left is no literal and is refused below.
    while (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        t = TrimBlanks(std::string_view(t).substr(1, t.size() - 2));
    }
    const std::string upper = UpperAscii(t);
    if (t.empty() || upper == "NULL") {
        return true;
    }
    // Only for date columns; on others these words fall through, are no literal and give false.
    if (column.kind == PgColumn::Timestamp && (upper == "CURRENT_TIMESTAMP" || upper == "CURRENT_DATE")) {
        // The source's clock is UTC's, to the second.
        sql = std::string("date_trunc('") + (upper == "CURRENT_DATE" ? "day" : "second") +
              "', CURRENT_TIMESTAMP AT TIME ZONE 'UTC')";
        return true;
    }
    CopyValue value;
    CopyValue kept;
    std::string literal;
    std::string keptText;
    // A default has to pass the same test as a stored value, so one its column could not hold is
    // refused.
    if (!LiteralValue(t, value, literal) || !KeepValue(column, value, kept, keptText).empty()) {
        return false;
    }
    std::string scratch;
    // The cast fixes the type of the quoted text: a yes-or-no default of 1 becomes 't'::boolean.
    sql = QuotedLiteral(PgText(column, kept, scratch)) + "::" + column.TypeSql();
    return true;
}

} // namespace arsenal::data::pg
