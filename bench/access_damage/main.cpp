// access_damage FILE
// Runs the Access reader helper on FILE cut short at every page boundary and halfway into every
// page, as a damaged copy of it would be, and on FILE itself. The last line gives the figures:
//   cuts=… damaged=… worst_s=… worst_rss_kb=… whole_s=… limit_s=… limit_kb=…
// where the worst is over the cut files and the limits are what the helper allows itself for a
// file of FILE's size.
#include "data/access/ReaderLimits.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    double seconds = 0;
    long rssKb = 0;
    bool ok = false;
};

// One run of the helper, copying `file` into a new file in `folder`.
Outcome Read(const std::string& file, const std::string& folder) {
    const std::string target = folder + "/copy.sqlite";
    std::filesystem::remove(target);
    std::string helper = ARSENAL_MDBREAD;
    std::vector<char*> argv = {helper.data(), const_cast<char*>(file.c_str()), const_cast<char*>(target.c_str()),
                               nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        outcome.rssKb = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Использование: access_damage ФАЙЛ_ACCESS\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::cerr << "access_damage: файл \"" << argv[1] << "\" не читается.\n";
        return 1;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "arsenal-damage-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::cerr << "access_damage: не удаётся создать временную папку.\n";
        return 1;
    }
    const std::string cut = folder + "/cut.mdb";
    int cuts = 0;
    int damaged = 0;
    Outcome worst;
    const size_t page = 4096;
    for (size_t length = page / 2; length < bytes.size(); length += page / 2) {
        std::ofstream(cut, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(length));
        Outcome o = Read(cut, folder);
        ++cuts;
        damaged += o.ok ? 0 : 1;
        worst.seconds = std::max(worst.seconds, o.seconds);
        worst.rssKb = std::max(worst.rssKb, o.rssKb);
    }
    const Outcome whole = Read(argv[1], folder);
    std::filesystem::remove_all(folder);
    const arsenal::data::ReaderLimits limits = arsenal::data::ReaderLimitsFor(static_cast<long long>(bytes.size()));
    std::printf("cuts=%d damaged=%d worst_s=%.2f worst_rss_kb=%ld whole_s=%.2f limit_s=%ld limit_kb=%lld\n", cuts,
                damaged, worst.seconds, worst.rssKb, whole.seconds, limits.cpuSeconds, limits.memoryBytes / 1024);
    return whole.ok ? 0 : 1;
}
