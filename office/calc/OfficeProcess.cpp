#include "office/calc/OfficeProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace arsenal::office {

namespace {

std::string LoginName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name) {
        return pw->pw_name;
    }
    return std::to_string(geteuid());
}

void CloseInheritedDescriptors() {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0) {
        return;
    }
#endif
    long max = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (max > 0 ? max : 1024); ++fd) {
        close(static_cast<int>(fd));
    }
}

// The exit statuses of the offices started, once they have ended. Never destroyed: a waiter may
// record an office that ends while the program itself is ending.
struct Ended {
    std::mutex mutex;
    std::map<pid_t, int> statuses;
};

Ended& EndedOffices() {
    static Ended* ended = new Ended;
    return *ended;
}

int ExitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An office outlives the report that started it and may be closed or killed at any time; a
// thread that waits on that one process reaps it as it ends, so it never stays a zombie child of
// the program, the window never waits for it, and no other child of the program is reaped.
void ReapWhenItEnds(pid_t pid) {
    {
        // The number may have been an earlier office's, reaped since.
        Ended& ended = EndedOffices();
        std::lock_guard<std::mutex> lock(ended.mutex);
        ended.statuses.erase(pid);
    }
    std::thread([pid] {
        int status = 0;
        pid_t reaped;
        do {
            reaped = ::waitpid(pid, &status, 0);
        } while (reaped < 0 && errno == EINTR);
        Ended& ended = EndedOffices();
        std::lock_guard<std::mutex> lock(ended.mutex);
        ended.statuses[pid] = reaped == pid ? ExitStatus(status) : 0;
    }).detach();
}

} // namespace

std::string DefaultPipeName() {
    std::string name = "arsenal-";
    for (char c : LoginName()) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += keep ? c : '_';
    }
    return name;
}

bool DisplayAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> OfficeArguments(const OfficeStart& start) {
    std::vector<std::string> args = {start.soffice, "--accept=pipe,name=" + start.pipeName + ";urp;", "--norestore",
                                     "--nologo", "--nodefault"};
    if (start.headless) {
        args.push_back("--headless");
    }
    if (!start.profileUrl.empty()) {
        args.push_back("-env:UserInstallation=" + start.profileUrl);
    }
    return args;
}

pid_t StartOffice(const OfficeStart& start) {
    if (access(start.soffice.c_str(), X_OK) != 0) {
        throw std::runtime_error("LibreOffice не найден: нет программы " + start.soffice +
                                 " (установите пакет libreoffice-calc)");
    }
    std::vector<std::string> args = OfficeArguments(start);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("Не удалось запустить LibreOffice (" + start.soffice +
                                 "): системе не хватает ресурсов для нового процесса");
    }
    if (pid == 0) {
        // Detached from the terminal: the office neither gets the program's terminal signals nor ends with it.
        setsid();
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        CloseInheritedDescriptors();
        execv(argv[0], argv.data());
        _exit(127);
    }
    ReapWhenItEnds(pid);
    return pid;
}

bool OfficeExited(pid_t pid, int* status) {
    Ended& ended = EndedOffices();
    std::lock_guard<std::mutex> lock(ended.mutex);
    auto found = ended.statuses.find(pid);
    if (found == ended.statuses.end()) {
        return false;
    }
    if (status) {
        *status = found->second;
    }
    return true;
}

} // namespace arsenal::office
