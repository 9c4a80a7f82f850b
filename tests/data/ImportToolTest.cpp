// arsenal-import run as the administrator runs it: a summary of what it copied, an existing target
// refused, and a copy stopped halfway, by a kill or an interrupt, that leaves nothing looking
// complete.

#include "FileChecks.h"
#include "Fixtures.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace arsenal::test;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolRun Import(const std::vector<std::string>& args, const TempDir& dir) {
    const std::string out = dir.Path("out.txt");
    const std::string err = dir.Path("err.txt");
    std::string command = std::string(ARSENAL_IMPORT);
    for (const std::string& a : args) {
        command += " '" + a + "'";
    }
    ToolRun run;
    int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

pid_t Start(const std::vector<std::string>& args) {
    std::vector<std::string> all = {ARSENAL_IMPORT};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The copy's hidden part file once it holds some megabytes; empty when none appears.
std::string GrowingPart(const std::string& folder) {
    for (int i = 0; i < 500; ++i) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".part-") != std::string::npos && entry.file_size() > (4u << 20)) {
                return name;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

} // namespace

TEST(ImportTool, CopiesSaysWhatItCopiedAndRefusesATargetThatExists) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    TempDir dir;
    const std::string source = MakeRegister(dir);
    const std::string access = CopyFixture(dir, "nwind.mdb");
    const struct {
        std::string source;
        const char* summary;
    } cases[] = {
        {source, "таблиц — 3, строк — 8"},
        {access, "таблиц — 9, строк — 4 032"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string target = c.source + ".arsenal.mdb";
        ToolRun first = Import({c.source, target}, dir);
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_NE(first.out.find(c.summary), std::string::npos) << first.out;
        EXPECT_NE(first.out.find(target), std::string::npos) << first.out;
        const std::string copied = Sha256(target);

        ToolRun again = Import({c.source, target}, dir);
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_NE(again.err.find("уже есть"), std::string::npos) << again.err;
        EXPECT_EQ(Sha256(target), copied) << "the existing target was touched";
    }
    ToolRun usage = Import({source}, dir);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("Использование"), std::string::npos) << usage.err;
}

TEST(ImportTool, StoppedHalfwayLeavesNothingThatLooksComplete) {
    TempDir dir;
    const std::string source = dir.Path("big.mdb");
    ASSERT_EQ(std::system((std::string(ARSENAL_MKDEMO) + " '" + source + "' --kontrol-rows 600000").c_str()), 0);
    const std::string before = Sha256(source);
    const struct {
        const char* how;
        int signal;
        bool partMayStay; // a killed process cannot tidy up; its part is hidden and never renamed
    } stops[] = {{"killed", SIGKILL, true}, {"interrupted", SIGINT, false}};
    for (const auto& s : stops) {
        SCOPED_TRACE(s.how);
        const std::string target = dir.Path(std::string(s.how) + ".mdb");
        pid_t pid = Start({source, target});
        ASSERT_GT(pid, 0);
        const std::string part = GrowingPart(dir.Dir());
        ASSERT_FALSE(part.empty()) << "the copy did not get under way";
        ::kill(pid, s.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (s.signal == SIGINT) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        }
        EXPECT_FALSE(fs::exists(target));
        for (const auto& entry : fs::directory_iterator(dir.Dir())) {
            const std::string name = entry.path().filename().string();
            if (name != "big.mdb") {
                EXPECT_TRUE(s.partMayStay && name[0] == '.' && name.find(".part-") != std::string::npos) << name;
                fs::remove(entry.path());
            }
        }
    }
    EXPECT_EQ(Sha256(source), before);
}
