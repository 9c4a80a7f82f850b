#pragma once
// Starting the office that serves the spreadsheet: soffice listening on a named pipe, without a
// start centre and without restoring documents, headless when there is no display. The office
// is started in a process group of its own, detached from the terminal, so that it outlives the
// program.

#include <string>
#include <sys/types.h>
#include <vector>

namespace arsenal::office {

struct OfficeStart {
    std::string soffice;    // the program to run
    std::string pipeName;   // the pipe it accepts connections on
    std::string profileUrl; // its user installation (file URL); empty: the user's own profile
    bool headless = false;
};

// The pipe of a user: "arsenal-" and the login name with letters, digits, '-' and '_' kept and
// every other byte turned into '_', so that nothing in a login (';', ',', '=') changes what the
// office's accept string says.
std::string PipeNameFor(const std::string& login);
// The production pipe: the pipe of the user the program runs as.
std::string DefaultPipeName();
// Whether a display is there for the office to show its windows on.
bool DisplayAvailable();

std::vector<std::string> OfficeArguments(const OfficeStart& start);

// Starts the office; gives its process id, which is also its process group. Raises
// std::runtime_error naming the program when it is missing or cannot be started. The process is
// reaped as soon as it ends, whenever that is.
pid_t StartOffice(const OfficeStart& start);

// Whether a process StartOffice started has ended; its exit status in *status (128 + the signal
// for one killed). It never waits.
bool OfficeExited(pid_t pid, int* status);

} // namespace arsenal::office
