/*
 * Turns a file name into an absolute file URL by normalising the path and percent-encoding its
 * UTF-8 bytes one at a time.
 */
#include "office/calc/FileUrl.h"

#include <filesystem>

namespace arsenal::office {

std::string FileUrlFromPath(const std::string& path) {
    std::string absolute = std::filesystem::absolute(std::filesystem::u8path(path)).lexically_normal().u8string();
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolute) {
        bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '/';
        if (unreserved) {
            url += static_cast<char>(c);
        } else {
            // High half first: a blank, 0x20, becomes %20, and a two-byte Cyrillic letter becomes
            // two such triplets.
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0xF];
        }
    }
    return url;
}

} // namespace arsenal::office
