#pragma once
// File names to file URLs for the office: an absolute path, each byte outside the unreserved set
// percent-encoded, so blanks, Cyrillic, '#' and '%' reach the office as the same file.

#include <string>

namespace arsenal::office {

// A relative name is taken from the current folder.
std::string FileUrlFromPath(const std::string& path);

} // namespace arsenal::office
