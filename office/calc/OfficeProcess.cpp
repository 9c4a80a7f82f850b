#include "office/calc/OfficeProcess.h"

#include "core/Spawn.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pwd.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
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

std::string PipeNameFor(const std::string& login) {
    std::string name = "arsenal-";
    for (char c : login) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += keep ? c : '_';
    }
    return name;
}

std::string DefaultPipeName() {
    return PipeNameFor(LoginName());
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
    SpawnRequest request;
    request.argv = OfficeArguments(start);
    request.descriptors = {{0, kNullDevice}, {1, kNullDevice}, {2, kNullDevice}};
    // Detached from the terminal: the office neither gets the program's terminal signals nor ends with it.
    request.detached = true;
    pid_t pid = -1;
    try {
        pid = Spawn(request);
    } catch (const std::system_error& e) {
        const int error = e.code().value();
        if (error == EAGAIN || error == ENOMEM) {
            throw std::runtime_error("Не удалось запустить LibreOffice (" + start.soffice +
                                     "): системе не хватает ресурсов для нового процесса");
        }
        throw std::runtime_error("Не удалось запустить LibreOffice: программа " + start.soffice + " не запускается");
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
