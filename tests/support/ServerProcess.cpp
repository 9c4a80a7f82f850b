/*
 * Runs helper programs for the tests under a chosen user and ties a server's life to that of the
 * test process. ServerUser picks the ids that Chown, Spawn and RunToEnd take; RunToEnd is Spawn
 * plus a wait, with Tail supplying the log for its error. Watchdog works through a pipe whose
 * write end this process holds, so even a crash closes it and sets off the cleanup. Failures in
 * the calling process are thrown as std::runtime_error.
 */
#include "ServerProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arsenal::test {

// The pointers lead into the strings of `args`, so this object must outlive them unchanged. The
// closing null is how execv finds the end of the list.
std::vector<char*> Argv::Pointers() {
    std::vector<char*> p;
    for (std::string& a : args) {
        p.push_back(a.data());
    }
    p.push_back(nullptr);
    return p;
}

void ServerUser(uid_t& uid, gid_t& gid) {
    uid = ::getuid();
    gid = ::getgid();
    if (uid != 0) {
        return;
    }
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) {
        throw std::runtime_error("the tests run as root and there is no user \"postgres\" to run the server as");
    }
    uid = pw->pw_uid;
    gid = pw->pw_gid;
}

int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which makes bind choose a free one; getsockname then reads back which
    // it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error(std::string("no free TCP port: ") + std::strerror(errno));
    }
    int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Returns as soon as the child is forked, so a program that cannot be started shows only in its
// exit status: 126 when switching the user failed, 127 when execv did. The caller has to wait for
// the pid.
pid_t Spawn(Argv argv, uid_t uid, gid_t gid, const std::string& log, bool ownGroup) {
    // Appending lets several programs share one log without overwriting each other. The
    // close-on-exec flag does not pass to the dup2 copies, so the child keeps just its standard
    // streams from these two files.
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) {
        throw std::runtime_error("cannot open " + log + ": " + std::strerror(errno));
    }
    // Built before the fork because it allocates memory, which the child may not do.
    std::vector<char*> p = argv.Pointers();
    const bool switchUser = uid != ::getuid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (ownGroup) {
            ::setpgid(0, 0);
        }
        // The order matters: once setuid has given up root, the groups can no longer be changed.
        if (switchUser && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(126);
        }
        ::execv(p[0], p.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(in);
    if (pid < 0) {
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    }
    return pid;
}

// Counts bytes, not characters: a log of 5000 bytes gives those from offset 2000 on. A file that
// cannot be opened gives an empty string.
std::string Tail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

void RunToEnd(Argv argv, uid_t uid, gid_t gid, const std::string& log) {
    // Copied now, since argv is moved into Spawn before the name is needed for the error.
    std::string what = argv.args[0];
    pid_t pid = Spawn(std::move(argv), uid, gid, log, false);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure too, not only a nonzero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(what + " failed:\n" + Tail(log));
    }
}

void Chown(const std::string& path, uid_t uid, gid_t gid) {
    if (::getuid() == 0 && ::chown(path.c_str(), uid, gid) != 0) {
        throw std::runtime_error("chown " + path + ": " + std::strerror(errno));
    }
}

void Watchdog::Watch(pid_t server, const std::string& folder) {
    Stop();
    int fds[2];
    // Close-on-exec keeps the write end out of programs started later; a copy held by one of them
    // would keep the pipe open after this process ended.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    }
    // When the test process ends without stopping the server, the pipe closes: the watchdog stops
    // every process of the server and removes its folder.
    const std::string script = "cat >/dev/null; kill -CONT \"$1\" $(ps -o pid= --ppid \"$1\") 2>/dev/null; "
                               "kill -QUIT \"$1\" 2>/dev/null; sleep 2; kill -KILL \"$1\" 2>/dev/null; rm -rf \"$2\"";
    // After the script, "watchdog" becomes $0, the server's pid $1 and the folder $2. The script's
    // `cat` blocks until the pipe closes. CONT comes before QUIT because a frozen process would
    // not act on QUIT until woken.
    Argv argv{{"/bin/sh", "-c", script, "watchdog", std::to_string(server), folder}};
    std::vector<char*> p = argv.Pointers();
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = ::fork();
    // A session of its own keeps the watchdog from being stopped by a Ctrl+C meant for the tests.
    if (pid == 0) {
        ::setsid();
        ::dup2(fds[0], 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(p[0], p.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    ::close(null);
    if (pid < 0) {
        ::close(fds[1]);
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    }
    pid_ = pid;
    pipe_ = fds[1];
}

void Watchdog::Stop() {
    // The shell must be killed before the pipe is closed; the other way round its `cat` would end
    // and the script would go on to stop the server and delete the folder. Resetting both fields
    // makes a second call do nothing.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (pipe_ >= 0) {
        ::close(pipe_);
        pipe_ = -1;
    }
}

} // namespace arsenal::test
