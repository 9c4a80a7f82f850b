#include "office/calc/CalcServer.h"

#include "office/ExcelMembers.h"
#include "office/calc/CalcApplication.h"
#include "office/calc/OfficeProcess.h"
#include "office/calc/UnoOffice.h"

#include <chrono>
#include <thread>

namespace arsenal::office {

namespace {

css::uno::Reference<css::uno::XComponentContext> TryConnect(const std::string& pipeName) {
    try {
        return uno::ConnectToOffice(pipeName);
    } catch (const css::uno::Exception&) {
        // An office that is still starting may take the connection and drop it; asked again later.
        return {};
    }
}

} // namespace

CalcServer::CalcServer(CalcServerOptions options)
    : options_(std::move(options)), pipeName_(options_.pipeName.empty() ? DefaultPipeName() : options_.pipeName) {}

DispatchPtr CalcServer::GetActiveObject() {
    auto office = TryConnect(pipeName_);
    return office.is() ? MakeCalcApplication(office) : nullptr;
}

DispatchPtr CalcServer::CreateInstance() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.startTimeoutMs);
    // An office that crashes while it comes up (seen on a fresh profile on a busy machine) is
    // started once more before the crash is reported; one that fails in an orderly way is not.
    constexpr int kCrashStatus = 128;
    for (int attempt = 1;; ++attempt) {
        int status = 0;
        if (DispatchPtr application = StartAndConnect(deadline, &status)) {
            return application;
        }
        if (attempt == 2 || status < kCrashStatus || Clock::now() >= deadline) {
            throw EOleException("LibreOffice (" + SofficePath() + ") завершился с кодом " + std::to_string(status) +
                                    ", не открыв канал «" + pipeName_ + "»",
                                E_FAIL);
        }
    }
}

std::string CalcServer::SofficePath() const {
    return options_.soffice.empty() ? std::string(ARSENAL_SOFFICE) : options_.soffice;
}

DispatchPtr CalcServer::StartAndConnect(std::chrono::steady_clock::time_point deadline, int* failedStatus) {
    OfficeStart start;
    start.soffice = SofficePath();
    start.pipeName = pipeName_;
    start.profileUrl = options_.profileUrl;
    start.headless = options_.headless < 0 ? !DisplayAvailable() : options_.headless != 0;
    pid_t pid = 0;
    try {
        pid = StartOffice(start);
    } catch (const std::runtime_error& e) {
        throw EOleException(e.what(), E_FAIL);
    }
    started_.push_back(pid);
    if (options_.onStarted) {
        options_.onStarted(pid);
    }

    bool launcherRunning = true;
    std::string lastError;
    for (;;) {
        auto office = TryConnect(pipeName_);
        if (office.is()) {
            try {
                return MakeCalcApplication(office);
            } catch (const EOleException& e) {
                // The pipe opens before the desktop is up; asked again until the deadline.
                lastError = e.what();
            }
        }
        int status = 0;
        // soffice ends at once with 0 when it hands its arguments to an office already running for
        // the same profile; that office then opens the pipe, so only a failure ends the wait.
        if (launcherRunning && OfficeExited(pid, &status)) {
            launcherRunning = false;
            if (status != 0) {
                *failedStatus = status;
                return nullptr;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw EOleException("LibreOffice не ответил на канале «" + pipeName_ + "» за " +
                                    std::to_string(options_.startTimeoutMs / 1000) + " с" +
                                    (lastError.empty() ? std::string() : " (" + lastError + ")"),
                                E_FAIL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::shared_ptr<ClassFactory> MakeCalcServerFactory(CalcServerOptions options) {
    return std::make_shared<CalcServer>(std::move(options));
}

void RegisterCalcServer() {
    RegisterDefaultClassFactory(excel::kApplicationClassId, MakeCalcServerFactory(CalcServerOptions{}));
}

} // namespace arsenal::office
