#pragma once
// The demo database: the three tables with believable data of a private security firm.

#include <string>

namespace arsenal::tools {

struct DemoOptions {
    int employees = 30;
    int guns = 60;
    int kontrolRows = 500;
};

// Writes a new database to `path`, replacing a file that is there only once the new one is
// complete. Throws std::runtime_error with a message naming the file.
void WriteDemoDatabase(const std::string& path, const DemoOptions& options);

} // namespace arsenal::tools
