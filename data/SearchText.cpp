#include "data/SearchText.h"

#include "data/ValueFormat.h"

#include <cstdio>

namespace arsenal::data {

std::string SearchFold(const std::string& text) {
    std::string folded = FoldCase(text);
    // ё is D1 91 in UTF-8, е is D0 B5; FoldCase has already made Ё into ё.
    std::string out;
    out.reserve(folded.size());
    for (size_t i = 0; i < folded.size(); ++i) {
        if (static_cast<unsigned char>(folded[i]) == 0xD1 && i + 1 < folded.size() &&
            static_cast<unsigned char>(folded[i + 1]) == 0x91) {
            out += "\xD0\xB5";
            ++i;
        } else {
            out += folded[i];
        }
    }
    return out;
}

std::optional<std::string> StoredDay(const std::string& text) {
    const std::optional<DateTime> dt = ParseDateTime(text);
    if (!dt) {
        return std::nullopt;
    }
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", dt->year, dt->month, dt->day);
    return std::string(day);
}

std::string ShownDate(const std::string& text) {
    const std::optional<DateTime> dt = ParseDateTime(text);
    return dt ? FormatDateTimeDisplay(*dt) : text;
}

} // namespace arsenal::data
