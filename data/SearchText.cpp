/*
 * Brings texts and dates to the forms that searches compare. Folding works on UTF-8 bytes in one
 * pass and appends to a buffer the caller may reuse. Dates shown to a person take a quick path for
 * the stored form and fall back to the general parse, and both must show the same date alike.
 * WholeShownDate goes the other way, from a typed date as shown to the stored form.
 */
#include "data/SearchText.h"

#include "core/Names.h"
#include "data/ValueFormat.h"

#include <cstdio>
#include <optional>

namespace arsenal::data {

void AppendSearchFold(std::string_view text, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            // The lead bytes D0 and D1 cover U+0400 to U+047F. Ё is D0 81: 0x10 shifted by 6, plus
            // 1, is U+0401; lowered it is U+0451, then replaced by U+0435 and written as D0 B5. A
            // lead byte that ends the text is copied as it is.
            unsigned cp = LowerCyrillic(((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            if (cp == 0x0451) {
                cp = 0x0435; // ё is е
            }
            // й and ё written as и or е with a combining breve (CC 86) or diaeresis (CC 88).
            const auto mark = [&](unsigned char second) {
                return i + 3 < text.size() && static_cast<unsigned char>(text[i + 2]) == 0xCC &&
                       static_cast<unsigned char>(text[i + 3]) == second;
            };
            // Tested after lowering, so capitals with a combining mark fold as well. For е the
            // mark is simply swallowed, as ё becomes е anyway.
            const bool combined = (cp == 0x0438 && mark(0x86)) || (cp == 0x0435 && mark(0x88));
            if (cp == 0x0438 && combined) {
                cp = 0x0439;
            }
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
            // The loop adds one more: four bytes are consumed with a mark, two without.
            i += combined ? 3 : 1;
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::string SearchFold(const std::string& text) {
    std::string out;
    // Enough for the whole result, since no character is written with more bytes than were read
    // for it.
    out.reserve(text.size());
    AppendSearchFold(text, out);
    return out;
}

std::optional<std::string> StoredDay(const std::string& text) {
    const std::optional<DateTime> dt = ParseDateTime(text);
    if (!dt) {
        return std::nullopt;
    }
    char day[16];
    // Zero padding makes these days sort as text in the order of time.
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", dt->year, dt->month, dt->day);
    return std::string(day);
}

namespace {

// The caller must make sure that `from + count` lies within the text; there is no bounds check
// here.
bool Digits(std::string_view s, size_t from, size_t count, int& value) {
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// The form the program stores, "yyyy-mm-dd hh:mm:ss" or "yyyy-mm-dd", shown without parsing it
// in general: a search over a million dates pays for every one. False for any other text, which
// the general parse takes.
bool ShowStoredDate(std::string_view s, std::string& out) {
    // These two lengths also keep every fixed position read below within the text.
    if (s.size() != 10 && s.size() != 19) {
        return false;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(s, 0, 4, year) || s[4] != '-' || !Digits(s, 5, 2, month) || s[7] != '-' || !Digits(s, 8, 2, day)) {
        return false;
    }
    if (s.size() == 19 && (s[10] != ' ' || !Digits(s, 11, 2, hour) || s[13] != ':' || !Digits(s, 14, 2, minute) ||
                           s[16] != ':' || !Digits(s, 17, 2, second))) {
        return false;
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes the table of days. February has 29 days in 2000 and
    // 2024 but not in 1900.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > (month == 2 && leap ? 29 : days[month - 1]) ||
        hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    // `out` is first touched here, after all the checks, so a refusal leaves nothing half written
    // for AppendShownDate to add to.
    out.append(s.substr(8, 2)).append(1, '.').append(s.substr(5, 2)).append(1, '.').append(s.substr(0, 4));
    // Midnight is shown as the day alone: "2026-11-17 00:00:00" gives "17.11.2026".
    if (hour || minute || second) {
        out.append(1, ' ').append(s.substr(11, 8));
    }
    return true;
}

} // namespace

void AppendShownDate(std::string_view text, std::string& out) {
    if (ShowStoredDate(text, out)) {
        return;
    }
    const std::optional<DateTime> dt = ParseDateTime(std::string(text));
    out += dt ? FormatDateTimeDisplay(*dt) : std::string(text);
}

std::optional<ShownDateMatch> WholeShownDate(const std::string& text) {
    // Rejects most texts before the costlier parse; the length test comes first, so text[2]
    // exists.
    if ((text.size() != 10 && text.size() != 19) || text[2] != '.') {
        return std::nullopt;
    }
    const std::optional<DateTime> dt = ParseDateTime(text);
    if (!dt) {
        return std::nullopt;
    }
    // Only the form the grid shows, none of the others the parse also takes ("1.2.2026").
    char whole[40];
    std::snprintf(whole, sizeof whole, "%02d.%02d.%04d %02d:%02d:%02d", dt->day, dt->month, dt->year, dt->hour,
                  dt->minute, dt->second);
    // The parsed date is printed back and cut to the typed length, 10 for a day or 19 with the
    // time; any difference means another form was typed.
    if (text != std::string(whole).substr(0, text.size())) {
        return std::nullopt;
    }
    const std::string stored = FormatDateTimeStorage(*dt);
    if (text.size() == 10) {
        return ShownDateMatch{ShownDateMatch::Day, stored.substr(0, 10)};
    }
    // "14.12.2026 00:00:00" is a valid moment, but no shown date contains it, because midnight
    // loses its time on display.
    const bool midnight = !dt->hour && !dt->minute && !dt->second;
    return ShownDateMatch{midnight ? ShownDateMatch::None : ShownDateMatch::Moment, stored};
}

std::string ShownDate(const std::string& text) {
    std::string out;
    AppendShownDate(text, out);
    return out;
}

} // namespace arsenal::data
