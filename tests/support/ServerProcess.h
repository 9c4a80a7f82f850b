#pragma once
// What the tests' own servers (PostgreSQL, PgBouncer) share: the unprivileged user they run as,
// a free port, starting a program as that user with its output in a log, and a watchdog that
// stops the server and removes its folder when the test process dies without doing so.

#include <string>
#include <sys/types.h>
#include <vector>

namespace arsenal::test {

struct Argv {
    std::vector<std::string> args;
    std::vector<char*> Pointers();
};

// The user a server runs as: ourselves, or `postgres` when we are root (servers refuse root).
void ServerUser(uid_t& uid, gid_t& gid);
// A TCP port of the loopback that nothing listens on now.
int FreePort();
// Starts a program as uid/gid with its output appended to `log`; in a process group of its own
// when `ownGroup`, so that the whole server can be stopped or frozen at once.
pid_t Spawn(Argv argv, uid_t uid, gid_t gid, const std::string& log, bool ownGroup);
// Runs a program to its end; throws std::runtime_error with the log's tail when it fails.
void RunToEnd(Argv argv, uid_t uid, gid_t gid, const std::string& log);
// Gives the file to uid/gid when the tests run as root.
void Chown(const std::string& path, uid_t uid, gid_t gid);
// The last few thousand characters of a log.
std::string Tail(const std::string& path);

class Watchdog {
public:
    Watchdog() = default;
    ~Watchdog() { Stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // From now on, when this process ends without Stop, `pid` and its children are woken and
    // stopped and `folder` is removed.
    void Watch(pid_t pid, const std::string& folder);
    void Stop();

private:
    pid_t pid_ = -1;
    int pipe_ = -1;
};

} // namespace arsenal::test
