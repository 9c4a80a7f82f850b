// arsenal-mdbread --left-out ACCESS_FILE: says what a copy of the file would not carry.
// arsenal-mdbread [--progress] [--into NAME] ACCESS_FILE SQLITE_FILE: copies an Access file into
// a new SQLite file (data/import/RegisterCopy.h); with --into, into SQLITE_FILE, an empty file
// the caller made and names NAME once the copy is whole (a copy stopped part way is then the
// caller's to remove, whatever ended this process). Run by the data layer in a process of its own, so that a
// damaged file that makes libmdb crash, loop or eat memory ends this process and not the program;
// its processor time, memory and output are bounded by the Access file's size
// (data/access/ReaderLimits.h). It reports one line at a time on file descriptor 3 when that is
// open, else on stderr:
//
//   progress <TAB> table <TAB> rows done <TAB> rows in all      with --progress, now and then
//   leftout <TAB> what the copy does not carry                   one line each, before done
//   done <TAB> tables <TAB> rows                                 the copy is complete (exit 0)
//   error <TAB> message for the user                             nothing was written (exit 1)

#include "data/DatabaseError.h"
#include "data/access/AccessSource.h"
#include "data/access/ReaderLimits.h"
#include "data/import/SqliteRegister.h"

#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ARSENAL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARSENAL_ASAN 1
#endif
#endif

#ifdef ARSENAL_ASAN
// The address sanitizer maps terabytes for itself, so the memory limit below is left out and the
// sanitizer's own watch keeps a runaway read bounded instead.
extern "C" const char* __asan_default_options() {
    return "hard_rss_limit_mb=1024";
}
#endif

namespace {

void Limit(int resource, rlim_t value) {
    struct rlimit limit = {value, value};
    ::setrlimit(resource, &limit);
}

void LimitSelf(const char* path) {
    struct stat st {};
    long long size = ::stat(path, &st) == 0 ? st.st_size : 0;
    arsenal::data::ReaderLimits limits = arsenal::data::ReaderLimitsFor(size);
    struct rlimit cpu = {static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 5)};
    ::setrlimit(RLIMIT_CPU, &cpu);
#ifndef ARSENAL_ASAN
    Limit(RLIMIT_DATA, static_cast<rlim_t>(limits.memoryBytes));
#endif
    // A write past the limit fails (and the copy with it) instead of ending the process unexplained.
    std::signal(SIGXFSZ, SIG_IGN);
    Limit(RLIMIT_FSIZE, static_cast<rlim_t>(limits.outputBytes));
    Limit(RLIMIT_CORE, 0);
}

int ReportFd() {
    return ::fcntl(3, F_GETFD) != -1 ? 3 : 2;
}

void Report(const std::string& kind, const std::string& text) {
    std::string line = kind + "\t" + text;
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    line += '\n';
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(ReportFd(), p, left);
        if (n <= 0) {
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// The helper never outlives the program that asked for the copy: a copy the program was stopped
// in the middle of must not appear complete afterwards.
void EndWithParent() {
    pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    EndWithParent();
    // Stopped by its caller, not by the terminal's keys: the caller cleans up after it.
    std::signal(SIGINT, SIG_IGN);
    int first = 1;
    bool progress = false;
    bool leftOutOnly = false;
    const char* into = nullptr;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--left-out") == 0) {
            leftOutOnly = true;
        } else if (std::strcmp(argv[first], "--progress") == 0) {
            progress = true;
        } else if (std::strcmp(argv[first], "--into") == 0 && first + 1 < argc) {
            into = argv[++first];
        } else {
            break;
        }
    }
    if (argc - first != (leftOutOnly ? 1 : 2)) {
        Report("error", "Использование: arsenal-mdbread [--progress] [--into ИМЯ] ФАЙЛ_ACCESS НОВЫЙ_ФАЙЛ_SQLITE "
                        "или arsenal-mdbread --left-out ФАЙЛ_ACCESS");
        return 2;
    }
    const std::string source = argv[first];
    LimitSelf(source.c_str());
    try {
        arsenal::data::AccessSource access(source);
        const auto reportLeftOut = [&] {
            for (const std::string& item : access.LeftOut()) {
                Report("leftout", item);
            }
        };
        if (leftOutOnly) {
            reportLeftOut();
            Report("done", "0\t0");
            return 0;
        }
        const std::string target = argv[first + 1];
        std::unique_ptr<arsenal::data::SqliteTarget> copy =
            into ? arsenal::data::SqliteTarget::IntoFile(target, into) : arsenal::data::SqliteTarget::NewFile(target);
        arsenal::data::CopyProgress report;
        if (progress) {
            report = [](const std::string& table, std::int64_t done, std::int64_t total) {
                Report("progress", table + "\t" + std::to_string(done) + "\t" + std::to_string(total));
            };
        }
        arsenal::data::CopySummary summary = arsenal::data::CopyRegister(access, *copy, source, report);
        reportLeftOut();
        Report("done", std::to_string(summary.tables) + "\t" + std::to_string(summary.rows));
    } catch (const std::bad_alloc&) {
        Report("error", "Файл \"" + source + "\" повреждён: на его чтение не хватает отведённой памяти.");
        return 1;
    } catch (const std::exception& e) {
        Report("error", e.what());
        return 1;
    }
    return 0;
}
