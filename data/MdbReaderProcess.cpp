/*
 * Runs the Access import in a child process and turns each way it can end into loaded data or an
 * EDatabaseError. ImportAccessFileIsolated finds the helper, creates a temporary file, and has
 * RunReader spawn the helper with the source and output paths. The helper's message arrives
 * through a pipe on descriptor 3 and its result through the exit status. On exit code 0 LoadCopy
 * transfers the temporary database into the target; the file is removed when the import returns or
 * throws.
 */
#include "data/MdbReaderProcess.h"

#include "data/DatabaseError.h"
#include "data/sqlite/Sqlite.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace arsenal::data {

namespace {

// The helper limits its own processor time and memory; this catches one that waits forever.
constexpr auto kWallLimit = std::chrono::seconds(120);

bool IsExecutable(const std::string& path) {
    struct stat st {};
    // A folder can pass the X_OK test too, so the regular-file test is needed as well.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Beside the program, in the program's libexec folder, else where the build put it; empty when
// none is there.
std::string FindReader() {
    std::vector<char> self(4096);
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n > 0) {
        // readlink writes no terminating zero, so the string is built from the returned length.
        std::string dir(self.data(), static_cast<size_t>(n));
        // Keeps the final slash: "/opt/app/bin/prog" becomes "/opt/app/bin/", ready for a name to
        // be appended.
        dir.erase(dir.find_last_of('/') + 1);
        for (const std::string& candidate :
             {dir + kMdbReaderName, dir + "../libexec/arsenal/" + std::string(kMdbReaderName)}) {
            if (IsExecutable(candidate)) {
                return candidate;
            }
        }
    }
#ifdef ARSENAL_MDBREAD_PATH
    if (IsExecutable(ARSENAL_MDBREAD_PATH)) {
        return ARSENAL_MDBREAD_PATH;
    }
#endif
    return {};
}

// A temporary file that is removed with this object.
class TempCopy {
public:
    TempCopy() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/arsenal-mdb-XXXXXX";
        // mkstemp creates the file and writes the chosen name into pattern. The descriptor is not
        // needed, because the helper and SQLite both open the file by its path.
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            throw EDatabaseError("Не удаётся создать временный файл для чтения базы данных Access: " +
                                 std::string(std::strerror(errno)) + ".");
        }
        ::close(fd);
        path_ = pattern;
    }
    ~TempCopy() { std::remove(path_.c_str()); }
    // A second object with the same path would remove the file while the first still used it.
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Closes its descriptor on every way out, exceptions included; -1 means there is nothing to close.
struct FdCloser {
    int fd = -1;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Runs the reader; returns its message (fd 3) and fills `status`. Kills it past the wall limit.
std::string RunReader(const std::string& reader, const std::string& path, const std::string& out, int* status,
                      bool* timedOut) {
    int fds[2];
    // With O_CLOEXEC the child keeps neither original end, just the duplicate made on descriptor
    // 3.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw EDatabaseError("Не удаётся запустить чтение базы данных Access \"" + path +
                             "\": " + std::strerror(errno) + ".");
    }
    FdCloser readEnd{fds[0]};
    FdCloser writeEnd{fds[1]};
    std::vector<std::string> args = {reader, path, out};
    std::vector<char*> argv;
    for (std::string& a : args) {
        // argv points into the strings of args, so args must stay unchanged until the spawn.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // Spawned, not forked: cheap for a large program, and nothing of ours runs in the child.
    if (writeEnd.fd == 3) {
        writeEnd.fd = ::fcntl(3, F_DUPFD_CLOEXEC, 10);
        ::close(3);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 3);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns the error number instead of setting errno, so the text is made from
        // rc.
        throw EDatabaseError("Не удаётся запустить программу чтения баз данных Access \"" + reader +
                             "\": " + std::strerror(rc) + ".");
    }
    ::close(writeEnd.fd);
    // With the parent's write end closed, read can report end of file once the child's is gone
    // too. The -1 keeps FdCloser from closing a number that may since have been reused.
    writeEnd.fd = -1;

    std::string message;
    auto deadline = std::chrono::steady_clock::now() + kWallLimit;
    *timedOut = false;
    for (;;) {
        // Recomputed on each pass against a fixed deadline, so neither output nor signals extend
        // the limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            *timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        struct pollfd p = {readEnd.fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            continue;
        }
        char buf[1024];
        ssize_t n = ::read(readEnd.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break; // the reader closed its end: it has ended
        }
        // Reading goes on past the cap so that the helper does not block on a full pipe. The test
        // comes before the append, so the message can reach 4095 + 1024 = 5119 bytes.
        if (message.size() < 4096) {
            message.append(buf, static_cast<size_t>(n));
        }
    }
    // Also collects a killed child, which would otherwise remain as a zombie.
    while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
    return message;
}

void LoadCopy(const std::string& copy, const std::string& path, sqlite3* target) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite may hand back a connection even when opening fails, so the handle takes it before rc
    // is tested.
    SqliteHandle source(raw);
    if (rc != SQLITE_OK) {
        throw EDatabaseError(EngineMessage(raw, rc, path));
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source.get(), "main");
    if (!backup) {
        // SQLite records a failed backup_init in the destination connection, so the error is read
        // from target.
        throw EDatabaseError(EngineMessage(target, sqlite3_errcode(target), path));
    }
    // -1 copies all pages in one step; success is SQLITE_DONE, not SQLITE_OK. Finishing before the
    // test releases the backup on both paths.
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        throw EDatabaseError(EngineMessage(target, rc, path));
    }
}

} // namespace

void ImportAccessFileIsolated(const std::string& path, sqlite3* target) {
    std::string reader = FindReader();
    if (reader.empty()) {
        // Without the helper the file is still read, as before, only without the shield.
        ImportAccessFile(path, target);
        return;
    }
    TempCopy copy;
    int status = 0;
    bool timedOut = false;
    std::string message = RunReader(reader, path, copy.Path(), &status, &timedOut);
    // Tested first: the kill leaves a SIGKILL status, which would otherwise be reported as a crash
    // at the end.
    if (timedOut) {
        throw EDatabaseError("Файл \"" + path + "\" не прочитан за " +
                             std::to_string(std::chrono::seconds(kWallLimit).count()) +
                             " с: база данных Access в нём, по-видимому, повреждена.");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        LoadCopy(copy.Path(), path, target);
        return;
    }
    // The helper's own words are shown unchanged, but only if it exited by itself; after a signal
    // the message is ignored.
    if (WIFEXITED(status) && !message.empty()) {
        throw EDatabaseError(message);
    }
    // 127 is the customary exit code for a program that could not be executed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        throw EDatabaseError("Не удаётся запустить программу чтения баз данных Access \"" + reader + "\".");
    }
    // SIGXCPU is what the system sends when a process uses up its processor time limit.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        throw EDatabaseError("Файл \"" + path +
                             "\" читается слишком долго: база данных Access в нём, по-видимому, повреждена.");
    }
    // What remains is another signal, or a failing exit code without a message.
    throw EDatabaseError("Файл \"" + path + "\" повреждён: чтение базы данных Access в нём прервалось аварийно.");
}

} // namespace arsenal::data
