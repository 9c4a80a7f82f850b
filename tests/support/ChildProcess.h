#pragma once
// A program of the test's own run as a separate process, spoken to line by line: its standard
// input for telling it to go on, its standard output for what it did. Ended when the object goes.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace arsenal::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void WriteLine(const std::string& line);
    // The next line it printed, without the newline; nullopt when it ended or took too long.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Waits for it to end; its exit status, or -1 when it was killed.
    int Wait();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// What `run` gives (a message, most often) when run in a forked child process, or nullopt when it
// has not finished within the bound: a hang, the child killed.
std::optional<std::string> SaidInChild(const std::function<std::string()>& run, std::chrono::seconds bound);

} // namespace arsenal::test
