#include "data/DateInput.h"

#include "core/Text.h"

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

// The day, month and year of the date part; false when it is none of the typed forms.
bool ReadDay(const std::string& text, int& day, int& month, int& year) {
    std::vector<int> parts;
    std::vector<int> lengths;
    if (text.find('-') != std::string::npos) {
        if (!SplitNumbers(text, '-', {4, 2, 2}, parts, lengths) || lengths[0] != 4) {
            return false;
        }
        year = parts[0];
        month = parts[1];
        day = parts[2];
        return true;
    }
    const char separator = text.find('/') != std::string::npos ? '/' : '.';
    if (!SplitNumbers(text, separator, {2, 2, 4}, parts, lengths) || lengths[2] == 1 || lengths[2] == 3) {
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

std::optional<DateTime> ParseTypedDateTime(const std::string& raw) {
    const std::string text = TrimBlanks(raw);
    // The stored form written out ("2026-12-31T08:05:00.000") is read as it is stored; the strict
    // reader would take a day-first date's year of two digits for a year of the first century.
    if (text.size() > 4 && text[4] == '-') {
        if (std::optional<DateTime> stored = ParseDateTime(text)) {
            return stored;
        }
    }
    const size_t blank = text.find_first_of(" \t");
    const std::string datePart = text.substr(0, blank);
    const std::string timePart = blank == std::string::npos ? std::string() : TrimBlanks(text.substr(blank));
    int day = 0;
    int month = 0;
    int year = 0;
    if (!ReadDay(datePart, day, month, year)) {
        return std::nullopt;
    }
    // The strict reader checks the calendar and the time.
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return ParseDateTime(timePart.empty() ? std::string(iso) : std::string(iso) + " " + timePart);
}

std::string TypedDateForms() {
    return "31.12.2026, 31.12.26, 1.2.2026, 31/12/2026 или 2026-12-31, со временем после пробела (8:05 или "
           "08:05:00) или без него";
}

} // namespace arsenal::data
