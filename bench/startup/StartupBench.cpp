// Starts the program's start-up routine and a bare Qt window, five times each in turn, on the
// offscreen platform, and prints the medians from process start to first paint.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs `program` and returns the milliseconds from just before its launch to its first paint.
double TimeToFirstPaint(const std::string& program) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // The platform's notices would break up the report; a failing child is seen by its status.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) {
            envStrings.emplace_back(*e);
        }
    }
    envStrings.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (std::string& s : envStrings) {
        env.push_back(s.data());
    }
    env.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};

    const long long start = NowNs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    std::string output;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t at = output.find("paint_ns=");
    if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(program + " did not report a first paint");
    }
    const long long painted = std::stoll(output.substr(at + 9));
    return static_cast<double>(painted - start) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int, char** argv) {
    std::string folder = argv[0];
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    const std::string arsenal = folder + "/startup_arsenal_child";
    const std::string bare = folder + "/startup_bare_child";

    try {
        // One untimed start of each, so that both find the libraries in the page cache.
        TimeToFirstPaint(arsenal);
        TimeToFirstPaint(bare);
        std::vector<double> arsenalMs;
        std::vector<double> bareMs;
        for (int i = 0; i < 5; ++i) {
            arsenalMs.push_back(TimeToFirstPaint(arsenal));
            bareMs.push_back(TimeToFirstPaint(bare));
            std::printf("run %d: arsenal %.1f ms, bare %.1f ms\n", i + 1, arsenalMs.back(), bareMs.back());
        }
        const double a = Median(arsenalMs);
        const double b = Median(bareMs);
        std::printf("arsenal_ms=%.1f bare_ms=%.1f ratio=%.2f\n", a, b, a / b);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup: %s\n", e.what());
        return 1;
    }
    return 0;
}
