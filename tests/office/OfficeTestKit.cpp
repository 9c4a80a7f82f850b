/*
 * Runs a private LibreOffice for a test and ends it afterwards, also when the test process dies on
 * one of the handled signals. The public constructors delegate to the private one, which
 * configures the server, registers it for Excel's class and starts the office. Starts reported
 * through onStarted reach Track, which keeps the process group in liveOffices, the table the
 * signal handler reads. EndAll, run by the destructor or after a failed start, ends the server's
 * groups first and removes the folder with the profile last.
 */
#include "OfficeTestKit.h"

#include "office/ExcelMembers.h"
#include "office/calc/FileUrl.h"
#include "office/calc/OfficeProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace arsenal::office::testkit {

namespace {

// Offices of this process that are still up, so that a test that dies on a signal ends them too
// instead of leaving them behind.
constexpr int kMaxOffices = 16;
// A zero entry is a free slot. The type is one a signal handler may read while normal code is
// being interrupted.
volatile sig_atomic_t liveOffices[kMaxOffices] = {};

void EndOfficesAndDie(int signal) {
    for (int i = 0; i < kMaxOffices; ++i) {
        if (liveOffices[i] > 0) {
            kill(-static_cast<pid_t>(liveOffices[i]), SIGKILL);
        }
    }
    // With the default action back, raising the signal again ends the process with the status the
    // original signal would have given.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void Track(pid_t group, bool live) {
    static const bool handlers = [] {
        for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP}) {
            std::signal(s, EndOfficesAndDie);
        }
        return true;
    }();
    (void)handlers;
    for (int i = 0; i < kMaxOffices; ++i) {
        if (live ? liveOffices[i] == 0 : liveOffices[i] == group) {
            liveOffices[i] = live ? group : 0;
            return;
        }
    }
}

void EndProcessGroup(pid_t group) {
    if (group <= 0) {
        return;
    }
    kill(-group, SIGTERM);
    // Signal 0 only asks whether the group still exists, so the office gets up to 100 x 100 ms,
    // ten seconds, to close before SIGKILL.
    for (int i = 0; i < 100 && kill(-group, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(-group, SIGKILL);
    // The server reaps what it started; the profile folder goes once the office is gone.
    for (int i = 0; i < 100 && !OfficeExited(group, nullptr); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Track(group, false);
}

std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arsenal-calc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

std::string PipeFor(const std::string& folder) {
    return "arsenal-test-" + std::to_string(getpid()) + "-" + std::filesystem::path(folder).filename().string();
}

} // namespace

TestOffice::TestOffice() : TestOffice(MakeFolder(), {}) {}

TestOffice::TestOffice(std::string pipeName) : TestOffice(MakeFolder(), std::move(pipeName)) {}

// The base is initialised before folder_, so PipeFor reads the folder name before it is moved
// from.
TestOffice::TestOffice(std::string folder, std::string pipeName)
    : CalcProbe(pipeName.empty() ? PipeFor(folder) : std::move(pipeName)), folder_(std::move(folder)) {
    CalcServerOptions options;
    options.pipeName = PipeName();
    options.profileUrl = FileUrlFromPath(folder_ + "/profile");
    options.headless = 1;
    options.startTimeoutMs = 120000;
    options.onStarted = [](pid_t group) { Track(group, true); };
    server_ = std::make_shared<CalcServer>(options);
    RegisterForExcel();
    try {
        server_->CreateInstance();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the cleanup has
        // to happen here.
        EndAll();
        throw;
    }
}

TestOffice::~TestOffice() {
    EndAll();
}

void TestOffice::EndAll() {
    Reconnect();
    RestoreDefaultRegistrations();
    for (pid_t group : server_->StartedProcesses()) {
        EndProcessGroup(group);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void TestOffice::RegisterForExcel() {
    RegisterClassFactory(excel::kApplicationClassId, server_);
}

} // namespace arsenal::office::testkit
