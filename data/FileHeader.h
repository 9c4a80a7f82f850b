#pragma once
// The first bytes of a database file, read the one way every opener reads them: a missing file,
// a folder, a named pipe, a socket or a device is refused by name before anything waits on it.

#include <string>
#include <sys/types.h>

namespace arsenal::data {

struct FileHeader {
    std::string bytes; // up to the first 100
    off_t size = 0;
    mode_t mode = 0;
};

// Throws EDatabaseError naming the file and what it is when it is no regular file that can be read.
FileHeader ReadFileHeader(const std::string& path);

// Whether the program may write the file: the system lets it, and its permissions do not take
// writing away from everyone (which the superuser's rights would pass over).
bool MayWrite(const std::string& path, mode_t mode);

} // namespace arsenal::data
