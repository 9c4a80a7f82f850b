/*
 * Starts the helper program, follows its reports through a pipe and turns the way it ends into
 * either a result or an EDatabaseError. The three public functions share one path: FindReader
 * locates the helper, RunReader starts it and collects an Outcome, and CheckOutcome throws unless
 * that Outcome is a success. CheckOutcome has to come before anything the helper wrote is used,
 * since RunReader returns normally even after a crash or a timeout. Only then is the copy loaded
 * into the caller's database, published under its final name, or its left-out list handed back.
 */
#include "data/access/MdbReaderProcess.h"

#include "core/Spawn.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/access/AccessSource.h"
#include "data/access/ReaderLimits.h"
#include "data/access/TempFolder.h"
#include "data/import/PartFile.h"
#include "data/import/SqliteRegister.h"
#include "data/sqlite/Sqlite.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace arsenal::data {

namespace {

// The regular-file test matters because access() with X_OK also succeeds on a directory that may
// be searched.
bool IsExecutable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Beside the program, else in the program's libexec folder. Without it an Access file is not
// read at all: read in this process, a damaged file could take any time and memory.
std::string FindReader(const std::string& path) {
    // readlink adds no terminating zero, so the string is built from the returned length. Cutting
    // after the last slash turns "/usr/bin/app" into "/usr/bin/", and the second candidate becomes
    // "/usr/bin/../libexec/arsenal/arsenal-mdbread".
    std::vector<char> self(4096);
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string dir = n > 0 ? std::string(self.data(), static_cast<size_t>(n)) : std::string("/");
    dir.erase(dir.find_last_of('/') + 1);
    const std::string beside = dir + kMdbReaderName;
    const std::string libexec = dir + "../libexec/arsenal/" + kMdbReaderName;
    for (const std::string& candidate : {beside, libexec}) {
        if (IsExecutable(candidate)) {
            return candidate;
        }
    }
    throw EDatabaseError("База данных Access \"" + path + "\" не прочитана: не найдена программа её чтения \"" +
                         kMdbReaderName + "\" (ни \"" + beside + "\", ни \"" + libexec + "\").");
}

// A file that cannot be examined counts as 0 bytes, which still leaves the floor of the limits: 2
// s of processor time and 14 s on the clock.
long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Closes its descriptor on every way out of the scope, exceptions included; -1 means there is
// nothing to close.
struct FdCloser {
    int fd = -1;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// What one run of the helper left behind. `status` is the raw waitpid value, to be read with the
// W* macros, and `error` stays empty unless the helper reported one.
struct Outcome {
    int status = 0;
    bool timedOut = false;
    std::string error;
    CopySummary summary;
    std::vector<std::string> leftOut;
};

// One report line of the helper (see MdbReadMain.cpp).
void TakeLine(const std::string& line, Outcome& outcome, const CopyProgress& progress) {
    // Splits at tabs, so "done\t3\t120" gives "done", "3" and "120". The piece after the last tab
    // is added too, so parts[0] exists even for an empty line. Lines of an unknown kind or with
    // the wrong number of fields are ignored.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        parts.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    parts.push_back(line.substr(start));
    if (parts[0] == "error" && parts.size() >= 2) {
        // Taken from the whole line rather than parts[1], so that a message containing tabs is not
        // cut short.
        outcome.error = line.substr(parts[0].size() + 1);
    } else if (parts[0] == "leftout" && parts.size() >= 2) {
        outcome.leftOut.push_back(line.substr(parts[0].size() + 1));
    } else if (parts[0] == "done" && parts.size() == 3) {
        outcome.summary.tables = std::strtoull(parts[1].c_str(), nullptr, 10);
        outcome.summary.rows = std::strtoll(parts[2].c_str(), nullptr, 10);
    } else if (parts[0] == "progress" && parts.size() == 4 && progress) {
        progress(parts[1], std::strtoll(parts[2].c_str(), nullptr, 10), std::strtoll(parts[3].c_str(), nullptr, 10));
    }
}

// Runs the reader on `args`, passing its reports on; kills it past the wall limit.
Outcome RunReader(const std::string& reader, std::vector<std::string> args, const std::string& path,
                  const CopyProgress& progress) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        // Saved first, because building the message may change errno.
        int error = errno;
        throw EDatabaseError("Не удаётся запустить чтение базы данных Access \"" + path +
                             "\": " + messages::SystemReason(error) + ".");
    }
    FdCloser readEnd{fds[0]};
    FdCloser writeEnd{fds[1]};
    SpawnRequest request;
    request.argv = std::move(args);
    request.argv.insert(request.argv.begin(), reader);
    // libmdb dumps page bytes to stdout on some damaged files; that is no output of the program's.
    request.descriptors = {{1, kNullDevice}, {3, writeEnd.fd}};
    pid_t pid = -1;
    try {
        pid = Spawn(request);
    } catch (const std::system_error& e) {
        throw EDatabaseError("Не удаётся запустить программу чтения баз данных Access \"" + reader +
                             "\": " + messages::SystemReason(e.code().value()) + ".");
    }
    ::close(writeEnd.fd);
    // End of file arrives only when no write end is left open, so the parent's own copy has to go
    // before the loop. The -1 keeps the destructor from closing the same number again, which might
    // by then belong to another file.
    writeEnd.fd = -1;

    Outcome outcome;
    std::string pending;
    // For a 500 KB file this is 16 s: 2 + 1 s of processor time, doubled, plus 10. The time left
    // is worked out anew on each turn, so a steady stream of reports cannot put the deadline off.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(ReaderLimitsFor(FileSize(path)).wallSeconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        struct pollfd p = {readEnd.fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        // A timeout or an interrupting signal; the next turn checks the deadline again.
        if (r <= 0) {
            continue;
        }
        char buf[4096];
        ssize_t n = ::read(readEnd.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break; // the reader closed its end: it has ended
        }
        // A read may end in the middle of a line, so the rest waits in `pending` for the next one.
        pending.append(buf, static_cast<size_t>(n));
        try {
            for (size_t nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
                TakeLine(pending.substr(0, nl), outcome, progress);
                pending.erase(0, nl + 1);
            }
        } catch (...) {
            // Stopped through the progress report: the reader ends before the copy is thrown away.
            ::kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie.
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            throw;
        }
        if (pending.size() > 65536) {
            pending.clear(); // not a report of ours
        }
    }
    // Collects the exit status, also after the kill above; a signal arriving meanwhile only
    // restarts the wait.
    while (::waitpid(pid, &outcome.status, 0) < 0 && errno == EINTR) {
    }
    return outcome;
}

// Throws the reason the helper gives, or the one its end tells, unless it ended well.
void CheckOutcome(const Outcome& outcome, const std::string& reader, const std::string& path) {
    const int status = outcome.status;
    // Tested first: the helper was killed by SIGKILL here, which would otherwise be told as a
    // crash by the last message.
    if (outcome.timedOut) {
        throw EDatabaseError("Файл \"" + path + "\" не прочитан за " +
                             std::to_string(ReaderLimitsFor(FileSize(path)).wallSeconds) +
                             " с: база данных Access в нём, по-видимому, повреждена.");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return;
    }
    if (WIFEXITED(status) && !outcome.error.empty()) {
        throw EDatabaseError(outcome.error);
    }
    // 127 is the customary exit code for a program that could not be executed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        throw EDatabaseError("Не удаётся запустить программу чтения баз данных Access \"" + reader + "\".");
    }
    // SIGXCPU comes at the soft processor limit the helper sets for itself, so this is a long
    // computation and not a crash.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        throw EDatabaseError("Файл \"" + path +
                             "\" читается слишком долго: база данных Access в нём, по-видимому, повреждена.");
    }
    throw EDatabaseError("Файл \"" + path + "\" повреждён: чтение базы данных Access в нём прервалось аварийно.");
}

void LoadCopy(const std::string& copy, const std::string& path, sqlite3* target) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Wrapped before `rc` is looked at, because SQLite usually hands back a handle even when
    // opening fails, and it must still be closed.
    SqliteHandle source(raw);
    if (rc != SQLITE_OK) {
        throw EDatabaseError(EngineMessage(raw, rc, path));
    }
    // Replaces the whole content of `target`. Errors of the backup are kept in the destination
    // connection, hence the message from `target`.
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source.get(), "main");
    if (!backup) {
        throw EDatabaseError(EngineMessage(target, sqlite3_errcode(target), path));
    }
    // -1 copies all pages in one step, and success is SQLITE_DONE, not SQLITE_OK. The backup is
    // finished before the check so that it is released on failure too.
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        throw EDatabaseError(EngineMessage(target, rc, path));
    }
}

} // namespace

void ImportAccessFileIsolated(const std::string& path, sqlite3* target) {
    const std::string reader = FindReader(path);
    // Has to outlive LoadCopy, since the copy is removed together with the folder.
    TempFolder folder;
    Outcome outcome = RunReader(reader, {path, folder.File()}, path, {});
    CheckOutcome(outcome, reader, path);
    LoadCopy(folder.File(), path, target);
}

CopySummary CopyAccessFileIsolated(const std::string& path, const std::string& target, const CopyProgress& progress,
                                   std::vector<std::string>* leftOut) {
    const std::string reader = FindReader(path);
    // The part is made and named here: whatever ends the reader, an unfinished copy goes with it.
    PartFile part(target);
    // The helper stops reading options at the first argument that is not one, so the options
    // precede both paths. It writes to the part's path; `target` is passed only as the final name.
    std::vector<std::string> args = {"--into", target, path, part.PartPath()};
    if (progress) {
        args.insert(args.begin(), "--progress");
    }
    Outcome outcome = RunReader(reader, args, path, progress);
    CheckOutcome(outcome, reader, path);
    // Reached only after a successful end, so a failed or stopped copy never gets the target's
    // name.
    part.Publish();
    // The caller's list is replaced only on success and is left as it was when anything above
    // throws.
    if (leftOut) {
        *leftOut = outcome.leftOut;
    }
    return outcome.summary;
}

std::vector<std::string> AccessFileLeftOut(const std::string& path) {
    const std::string reader = FindReader(path);
    Outcome outcome = RunReader(reader, {"--left-out", path}, path, {});
    CheckOutcome(outcome, reader, path);
    return outcome.leftOut;
}

} // namespace arsenal::data
