// Starting a child process: the child is a fresh program whatever state the starting process is
// in (descriptors open without close-on-exec, signals blocked or ignored, threads running), gets
// only the descriptors it is given, and is detached from our terminal (setsid) when asked.

#include "core/Spawn.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

using arsenal::kNullDevice;
using arsenal::Spawn;
using arsenal::SpawnRequest;

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        CloseWrite();
        ::close(read);
    }
    void CloseWrite() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

struct Ended {
    int status = -1;
    std::string output; // what the child wrote on its descriptor 1
};

// The shell running the script, with the arguments as $1, $2, ...
SpawnRequest Shell(const std::string& script, const std::vector<std::string>& args = {}) {
    SpawnRequest request;
    request.argv = {"/bin/sh", "-c", script, "sh"};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    return request;
}

// Runs the child with its output on a pipe (besides the descriptors it is given), to its end.
Ended RunToEnd(SpawnRequest request) {
    Pipe out;
    request.descriptors.emplace(1, out.write);
    const pid_t pid = Spawn(request);
    out.CloseWrite();
    Ended ended;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out.read, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        ended.output.append(buffer, static_cast<size_t>(n));
    }
    while (::waitpid(pid, &ended.status, 0) < 0 && errno == EINTR) {
    }
    return ended;
}

// The child's open descriptors, one number a line, as /proc shows them.
constexpr const char* kListDescriptors = "ls -v /proc/$$/fd";

} // namespace

TEST(Spawn, TheChildGetsOnlyTheDescriptorsItIsGiven) {
    // Open in the parent, without close-on-exec, below and above the numbers the child gets:
    // not the child's.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const int leakedHigh = ::fcntl(leaked, F_DUPFD, 60);
    ASSERT_GE(leakedHigh, 60);
    Pipe given;
    // Ours sits on the very number the child gets it as, and a low number the child must not.
    const int high = ::fcntl(given.write, F_DUPFD, 40);
    ASSERT_GE(high, 40);

    SpawnRequest request =
        Shell(std::string(kListDescriptors) + "; readlink /proc/$$/fd/0; echo through5 >&5; echo through$1 >/dev/fd/$1",
              {std::to_string(high)});
    request.descriptors = {{0, kNullDevice}, {5, given.write}, {high, high}};
    Ended ended = RunToEnd(request);
    ::close(leaked);
    ::close(leakedHigh);
    ::close(high);
    given.CloseWrite();

    EXPECT_EQ(ended.status, 0) << ended.output;
    const std::string expected = "0\n1\n2\n5\n" + std::to_string(high) + "\n/dev/null\n";
    EXPECT_EQ(ended.output, expected);
    std::string through(64, '\0');
    through.resize(static_cast<size_t>(std::max<ssize_t>(0, ::read(given.read, through.data(), through.size()))));
    EXPECT_EQ(through, "through5\nthrough" + std::to_string(high) + "\n");
}

TEST(Spawn, TheChildStartsWithNoSignalBlockedOrBrokenPipesIgnored) {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previous), 0);
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);

    // Read by the shell itself: a process it starts could see it while it is starting that one.
    Ended ended = RunToEnd(Shell(
        "while read -r line; do case $line in SigBlk:* | SigIgn:*) echo \"$line\" ;; esac; done < /proc/$$/status"));

    ::sigaction(SIGPIPE, &before, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_EQ(ended.status, 0) << ended.output;
    EXPECT_NE(ended.output.find("SigBlk:\t0000000000000000\n"), std::string::npos) << ended.output;
    const size_t ignored = ended.output.find("SigIgn:\t");
    ASSERT_NE(ignored, std::string::npos) << ended.output;
    const unsigned long long mask = std::stoull(ended.output.substr(ignored + 8, 16), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << ended.output;
}

TEST(Spawn, DetachedOnlyWhenAsked) {
    // Field 6 of /proc/PID/stat is the id setsid gives; a detached child's is its own pid.
    const std::string script = "set -- $(cut -d')' -f2 /proc/$$/stat); echo $$ $4";
    for (bool detached : {false, true}) {
        SpawnRequest request = Shell(script);
        request.detached = detached;
        Ended ended = RunToEnd(request);
        EXPECT_EQ(ended.status, 0);
        const size_t blank = ended.output.find(' ');
        ASSERT_NE(blank, std::string::npos) << ended.output;
        const pid_t child = std::stoi(ended.output.substr(0, blank));
        const pid_t sid = std::stoi(ended.output.substr(blank + 1));
        if (detached) {
            EXPECT_EQ(sid, child);
        } else {
            EXPECT_EQ(sid, ::getsid(0));
        }
    }
}

TEST(Spawn, AProgramThatCannotRunIsAnErrorNotAChildThatEnds) {
    struct Case {
        const char* program;
        int error;
    };
    const Case cases[] = {
        {"/nonexistent/program", ENOENT},
        {"/etc/passwd", EACCES},
        {"/", EACCES},
    };
    for (const Case& c : cases) {
        SpawnRequest request;
        request.argv = {c.program};
        try {
            Spawn(request);
            ADD_FAILURE() << c.program << " was started";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), c.error) << c.program << ": " << e.what();
        }
    }
}

TEST(Spawn, TheArgumentsReachTheChildAsTheyAre) {
    Ended ended = RunToEnd(Shell("for a in \"$@\"; do printf '[%s]' \"$a\"; done",
                                 {"", "два слова", "$HOME", "'\"", "--accept=pipe,name=x;urp;"}));
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.output, "[][два слова][$HOME]['\"][--accept=pipe,name=x;urp;]");
}
