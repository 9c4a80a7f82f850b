#include "data/DateInput.h"

#include "core/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace arsenal::data {

namespace {

// The numbers of `text` split at `separator`: each of digits only, of 1 to `maxDigits[i]` digits.
bool SplitNumbers(const std::string& text, char separator, const std::vector<int>& maxDigits, std::vector<int>& out,
                  std::vector<int>& lengths) {
    out.clear();
    lengths.clear();
    size_t start = 0;
    for (size_t part = 0; part < maxDigits.size(); ++part) {
        const size_t end = part + 1 < maxDigits.size() ? text.find(separator, start) : text.size();
        if (end == std::string::npos) {
            return false;
        }
        const std::string digits = text.substr(start, end - start);
        if (digits.empty() || static_cast<int>(digits.size()) > maxDigits[part]) {
            return false;
        }
        int value = 0;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        out.push_back(value);
        lengths.push_back(static_cast<int>(digits.size()));
        start = end + 1;
    }
    return true;
}

bool AllDigits(const std::string& text, size_t most) {
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The day, month and year of the date part; false when it is none of the typed forms.
bool ReadDay(const std::string& text, int& day, int& month, int& year) {
    std::vector<int> parts;
    std::vector<int> lengths;
    const size_t first = text.find_first_not_of("0123456789");
    if (first == std::string::npos) {
        return false;
    }
    const char separator = text[first];
    if (separator == '-' && first == 4) {
        if (!SplitNumbers(text, '-', {4, 2, 2}, parts, lengths)) {
            return false;
        }
        year = parts[0];
        month = parts[1];
        day = parts[2];
        return true;
    }
    if (std::string(".,/- ").find(separator) == std::string::npos ||
        !SplitNumbers(text, separator, {2, 2, 4}, parts, lengths) || lengths[2] == 1 || lengths[2] == 3 ||
        (separator == '-' && lengths[2] != 4)) {
        // A dash with a year of two digits could be either end's year: not guessed.
        return false;
    }
    day = parts[0];
    month = parts[1];
    year = parts[2];
    if (lengths[2] == 2) {
        year += year < 30 ? 2000 : 1900;
    }
    return true;
}

} // namespace

TypedDateText SplitTypedDateTime(const std::string& raw) {
    const std::string text = TrimBlanks(raw);
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        const size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string::npos) {
            break;
        }
        const size_t end = std::min(text.find_first_of(" \t", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    TypedDateText parts;
    if (words.empty()) {
        return parts;
    }
    size_t dateWords = 1;
    // "1 2 2027": the day, the month and the year as words of their own.
    if (words.size() >= 3 && AllDigits(words[0], 2) && AllDigits(words[1], 2) && AllDigits(words[2], 4)) {
        dateWords = 3;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        std::string& part = i < dateWords ? parts.date : parts.time;
        part += part.empty() ? words[i] : " " + words[i];
    }
    return parts;
}

std::optional<DateTime> ParseTypedDateTime(const std::string& raw) {
    const std::string text = TrimBlanks(raw);
    // The stored form written out ("2026-12-31T08:05:00.000") is read as it is stored; the strict
    // reader would take a day-first date's year of two digits for a year of the first century.
    if (text.size() > 4 && text[4] == '-') {
        if (std::optional<DateTime> stored = ParseDateTime(text)) {
            return stored;
        }
    }
    const TypedDateText parts = SplitTypedDateTime(text);
    int day = 0;
    int month = 0;
    int year = 0;
    if (!ReadDay(parts.date, day, month, year)) {
        return std::nullopt;
    }
    // The strict reader checks the calendar and the time.
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return ParseDateTime(parts.time.empty() ? std::string(iso) : std::string(iso) + " " + parts.time);
}

std::string TypedDateForms() {
    // No-break spaces keep the blank-separated example on one line of a wrapped message.
    return "31.12.2026, 31.12.26, 1.2.2026, 31/12/2026, 31,12,2026, 31\u00a012\u00a02026 или 2026-12-31, со временем "
           "после "
           "пробела (8:05 или 08:05:00) или без него";
}

} // namespace arsenal::data
