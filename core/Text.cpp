/*
 * Upper-casing, trimming and splitting that compare single bytes with ASCII characters, so
 * multi-byte UTF-8 letters pass through whole.
 */
#include "core/Text.h"

namespace arsenal {

namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

} // namespace

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // A non-blank exists here, so the second search cannot fail: "  ab " has first 2 and last 3,
    // giving length 2.
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        // After a final separator start equals the size, which substr accepts, so "a," yields "a"
        // and "".
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

} // namespace arsenal
