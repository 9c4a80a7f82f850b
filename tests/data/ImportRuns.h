#pragma once
// arsenal-import run as the administrator runs it, for the tests of its file and server targets.

#include "TestSupport.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace arsenal::test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool to its end without a terminal, its output caught; `environment` holds settings
// "NAME=value" and "-NAME" for a variable taken away.
ToolRun RunImport(const std::vector<std::string>& args, const TempDir& dir,
                  const std::vector<std::string>& environment = {});

// Starts the tool with its output thrown away; its process id.
pid_t StartImport(const std::vector<std::string>& args);

} // namespace arsenal::test
