#include "ImportRuns.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

namespace arsenal::test {

namespace {

std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

} // namespace

ToolRun RunImport(const std::vector<std::string>& args, const TempDir& dir,
                  const std::vector<std::string>& environment) {
    const std::string out = dir.Path("out.txt");
    const std::string err = dir.Path("err.txt");
    // In a session of its own, so that no terminal is there to ask a password on.
    std::string command = "setsid --wait env";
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
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

pid_t StartImport(const std::vector<std::string>& args) {
    std::vector<std::string> all = {ARSENAL_IMPORT};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace arsenal::test
