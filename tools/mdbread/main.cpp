// arsenal-mdbread ACCESS_FILE SQLITE_FILE: copies every user table of an Access file into a new
// SQLite file. Run by the data layer in a process of its own, so that a damaged file that makes
// libmdb crash ends this process and not the program. Exit 0: the copy is complete; otherwise the
// message for the user goes to file descriptor 3 when it is open, else to stderr.

#include "data/DatabaseError.h"
#include "data/MdbReaderProcess.h"
#include "data/sqlite/Sqlite.h"

#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ARSENAL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARSENAL_ASAN 1
#endif
#endif

#ifdef ARSENAL_ASAN
// The address sanitizer reserves terabytes of address space, so the limit below is left out and
// the sanitizer's own watch keeps a runaway read bounded instead.
extern "C" const char* __asan_default_options() {
    return "hard_rss_limit_mb=1024";
}
#endif

namespace {

// A sound Access file of any size the format allows reads well within these; a damaged one that
// sends libmdb round in circles or after memory is stopped by them.
constexpr rlim_t kCpuSeconds = 60;
constexpr rlim_t kMemoryBytes = rlim_t(1) << 30;

void LimitSelf() {
    struct rlimit cpu = {kCpuSeconds, kCpuSeconds + 5};
    ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef ARSENAL_ASAN
    struct rlimit memory = {kMemoryBytes, kMemoryBytes};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    struct rlimit core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
}

void Report(const std::string& message) {
    int fd = ::fcntl(3, F_GETFD) != -1 ? 3 : 2;
    std::string text = fd == 2 ? "arsenal-mdbread: " + message + "\n" : message;
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
}

} // namespace

int main(int argc, char** argv) {
    LimitSelf();
    if (argc != 3) {
        Report("Использование: arsenal-mdbread ФАЙЛ_ACCESS ФАЙЛ_SQLITE");
        return 2;
    }
    std::string path = argv[1];
    try {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(argv[2], &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        arsenal::data::SqliteHandle db(raw);
        if (rc != SQLITE_OK) {
            throw EDatabaseError(arsenal::data::EngineMessage(raw, rc, argv[2]));
        }
        // A copy that is thrown away on any failure needs no journal.
        sqlite3_exec(db.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        arsenal::data::ImportAccessFile(path, db.get());
    } catch (const std::exception& e) {
        Report(e.what());
        return 1;
    }
    return 0;
}
