#include "core/Spawn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace arsenal {

namespace {

[[noreturn]] void Fail(int error, const std::string& program) {
    throw std::system_error(error, std::generic_category(), program);
}

// The spawn's attributes and file actions, released whatever happens.
struct Plan {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    std::vector<int> copies; // ours, moved out of the way of the child's numbers

    Plan() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~Plan() {
        for (int fd : copies) {
            ::close(fd);
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

} // namespace

pid_t Spawn(const SpawnRequest& request) {
    if (request.argv.empty()) {
        Fail(EINVAL, "");
    }
    const std::string& program = request.argv.front();
    Plan plan;

    // Above every number the child gets: ours are first copied there, so that giving one never
    // overwrites another still to be given, and a descriptor given as its own number loses its
    // close-on-exec too. Everything from there up is then closed.
    int above = 3;
    for (const auto& [child, ours] : request.descriptors) {
        above = std::max(above, child + 1);
    }
    for (int fd = 3; fd < above; ++fd) {
        if (request.descriptors.count(fd) == 0) {
            posix_spawn_file_actions_addclose(&plan.actions, fd);
        }
    }
    for (const auto& [child, ours] : request.descriptors) {
        if (ours == kNullDevice) {
            posix_spawn_file_actions_addopen(&plan.actions, child, "/dev/null", O_RDWR, 0);
            continue;
        }
        const int copy = ::fcntl(ours, F_DUPFD_CLOEXEC, above);
        if (copy < 0) {
            Fail(errno, program);
        }
        plan.copies.push_back(copy);
        posix_spawn_file_actions_adddup2(&plan.actions, copy, child);
    }
    posix_spawn_file_actions_addclosefrom_np(&plan.actions, above);

    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&plan.attributes, &none);
    posix_spawnattr_setsigdefault(&plan.attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.detached) {
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&plan.attributes, flags);

    std::vector<char*> argv;
    for (const std::string& arg : request.argv) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &plan.actions, &plan.attributes, argv.data(), environ);
    if (error != 0) {
        Fail(error, program);
    }
    return pid;
}

} // namespace arsenal
