/*
 * Runs the arsenal-import program in three ways: through the shell to its end with its output read
 * back, in the background under a process id, and on a pseudo-terminal where a password prompt is
 * answered. The shell way builds one quoted command line; the other two hand an array of words
 * straight to the program, so the process id is the tool's own and a signal sent to it reaches the
 * tool. The background way leaves waiting to the caller, while the others collect the exit code
 * themselves.
 */
#include "ImportRuns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace arsenal::test {

namespace {

// A shell has no escape inside single quotes, so each one closes the string, adds an escaped quote
// and opens it again: a'b becomes 'a'\''b'.
std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// The tool's command line, for exec.
struct Argv {
    explicit Argv(const std::vector<std::string>& args) : words{ARSENAL_IMPORT} {
        words.insert(words.end(), args.begin(), args.end());
        // Pointers are taken only once all words are in, because a growing vector moves its
        // strings. For the same reason a copied Argv would still point into the first one's words.
        for (std::string& w : words) {
            pointers.push_back(w.data());
        }
        pointers.push_back(nullptr);
    }
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

} // namespace

// The output files have fixed names in `dir`, so runs sharing a folder must follow one another.
ToolRun RunImport(const std::vector<std::string>& args, const TempDir& dir,
                  const std::vector<std::string>& environment) {
    const std::string out = dir.Path("out.txt");
    const std::string err = dir.Path("err.txt");
    // Detached from the terminal (setsid), so that none is there to ask a password on; a tool that
    // hangs is stopped, and the test fails instead of hanging with it.
    std::string command = "timeout --kill-after=5 300 setsid --wait env";
    // "-PGHOST" becomes -u 'PGHOST'. env stops reading options at the first NAME=value, so
    // variables taken away must come first in the list.
    for (const std::string& e : environment) {
        command += e[0] == '-' ? " -u " + ShellQuoted(e.substr(1)) : " " + ShellQuoted(e);
    }
    command += " " + ShellQuoted(ARSENAL_IMPORT);
    for (const std::string& a : args) {
        command += " " + ShellQuoted(a);
    }
    ToolRun run;
    int status = std::system((command + " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err) + " </dev/null").c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    // Removed so that tests which list the folder afterwards find only what the tool left.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

// The caller has to wait for the returned process.
pid_t StartImport(const std::vector<std::string>& args) {
    Argv argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv.pointers[0], &actions, nullptr, argv.pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TerminalRun RunImportOnTerminal(const std::vector<std::string>& args, const std::string& typed) {
    Argv argv(args);
    std::string noFile = "PGPASSFILE=/nonexistent/arsenal-pgpass";
    // This is the tool's whole environment, so no PGPASSWORD is inherited either.
    std::vector<char*> env = {noFile.data(), nullptr};
    TerminalRun run;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::execve(argv.pointers[0], argv.pointers.data(), env.data());
        ::_exit(127);
    }
    if (pid < 0) {
        // The exit code stays -2 here, apart from the -1 of a tool ended by a signal.
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    bool answered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        // The short wait brings the loop back to its deadline even when the tool shows nothing.
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        // On Linux, reading the master fails once the other side is closed, so an error is the
        // usual end here.
        if (n <= 0) {
            break; // the tool ended and closed the terminal
        }
        run.shown.append(buf, static_cast<size_t>(n));
        // Searches everything shown so far, since the prompt may arrive in pieces; `answered`
        // keeps a repeated prompt from being answered twice.
        if (!answered && run.shown.find("Введите пароль") != std::string::npos) {
            // Typed as a person would, after the prompt.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Sent as it is, so `typed` must carry its own line end.
            EXPECT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
            answered = true;
        }
    }
    ::close(master);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    EXPECT_TRUE(answered) << run.shown;
    return run;
}

} // namespace arsenal::test
