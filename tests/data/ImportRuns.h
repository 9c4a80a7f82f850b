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

// The tool on a terminal of its own (a pseudo-terminal) and without libpq's password sources: what
// it showed there and its exit code. `typed` is typed once it asks for a password.
struct TerminalRun {
    std::string shown;
    int exitCode = -2;
};
TerminalRun RunImportOnTerminal(const std::vector<std::string>& args, const std::string& typed);

} // namespace arsenal::test
