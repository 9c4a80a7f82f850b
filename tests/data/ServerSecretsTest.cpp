// The password of a server where it must not be, sought as a hostile tester would: in a real core
// file of a program that holds it and crashes, in the program's memory after the person has moved
// from the server to a file. A program of its own (secret_holder) holds the password as the
// windows do; a second one that holds none shows that this machine writes core files at all.

#include "ChildProcess.h"
#include "PgServer.h"
#include "Registers.h"
#include "ServerProcess.h"
#include "ServerRegister.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using arsenal::test::ChildProcess;
using arsenal::test::PgServer;
using arsenal::test::TempDir;

namespace {

namespace fs = std::filesystem;

class ServerSecrets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db_ = arsenal::test::MakeServerRegister(PgServer::Shared(), "secrets"); }

    void SetUp() override {
        // Run as the servers' unprivileged user when the tests run as root: only then does the
        // ownership of /proc/PID tell whether the process may be traced by its own user.
        arsenal::test::ServerUser(uid_, gid_);
        arsenal::test::Chown(dir_.Dir(), uid_, gid_);
        ::chmod(dir_.Dir().c_str(), 0777);
        file_ = arsenal::test::MakeRegister(dir_, "file.mdb");
        ::chmod(file_.c_str(), 0666);
    }

    // The holder started in the folder with core files allowed, as `role`.
    std::unique_ptr<ChildProcess> Holder(const std::string& role) {
        const std::string link = arsenal::test::WriteLink(dir_, PgServer::Shared().SocketUri(db_, role), role + ".mdb");
        ::chmod(link.c_str(), 0644);
        std::vector<std::string> argv{
            "/bin/sh", "-c",       "ulimit -c unlimited && cd \"$1\" && exec \"$2\" \"$3\" \"$4\"",
            "sh",      dir_.Dir(), ARSENAL_SECRET_HOLDER,
            link,      file_};
        if (uid_ != ::getuid()) {
            argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_),
                                       "--regid=" + std::to_string(gid_), "--clear-groups"});
        }
        return std::make_unique<ChildProcess>(argv);
    }
    // "connected PID": the holder's process.
    static pid_t Connected(ChildProcess& holder) {
        const std::optional<std::string> line = holder.ReadLine();
        EXPECT_TRUE(line && line->rfind("connected ", 0) == 0) << line.value_or("(nothing)");
        return line && line->rfind("connected ", 0) == 0 ? std::stoi(line->substr(10)) : -1;
    }
    static int Found(ChildProcess& holder) {
        holder.WriteLine("scan");
        const std::optional<std::string> line = holder.ReadLine();
        EXPECT_TRUE(line && line->rfind("found ", 0) == 0) << line.value_or("(nothing)");
        return line && line->rfind("found ", 0) == 0 ? std::stoi(line->substr(6)) : -1;
    }
    // The core files in the folder, and how many of them hold the password.
    std::vector<std::string> Cores() const {
        std::vector<std::string> cores;
        for (const auto& entry : fs::directory_iterator(dir_.Dir())) {
            if (entry.path().filename().string().rfind("core", 0) == 0) {
                cores.push_back(entry.path().string());
            }
        }
        return cores;
    }
    // Whether another process of the holder's user may read the holder's memory and environment.
    bool OpenToItsUser(pid_t pid) const {
        std::string command = "cat /proc/" + std::to_string(pid) + "/environ >/dev/null 2>&1";
        if (uid_ != ::getuid()) {
            command = "/usr/bin/setpriv --reuid=" + std::to_string(uid_) + " --regid=" + std::to_string(gid_) +
                      " --clear-groups " + command;
        }
        return std::system(command.c_str()) == 0;
    }
    static bool Holds(const std::string& path, const std::string& secret) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str().find(secret) != std::string::npos;
    }

    static std::string db_;
    TempDir dir_;
    std::string file_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

std::string ServerSecrets::db_;

TEST_F(ServerSecrets, AProgramHoldingAPasswordDumpsNoCoreAndCannotBeTraced) {
    {
        // Without a password the program dumps its core as any would: this machine writes them.
        auto control = Holder("clerk");
        control->WriteLine("");
        const pid_t pid = Connected(*control);
        EXPECT_TRUE(OpenToItsUser(pid)) << "a process that holds no secret is its user's to read";
        control->WriteLine("crash");
        control->Wait();
    }
    if (Cores().empty()) {
        // A sanitizer's build turns core files off for itself; a system may send them elsewhere.
        GTEST_SKIP() << "no core file was written for a program that holds no secret (core_pattern: "
                     << arsenal::test::ReadBytes("/proc/sys/kernel/core_pattern") << ")";
    }
    for (const std::string& core : Cores()) {
        fs::remove(core);
    }
    auto holder = Holder("keeper");
    holder->WriteLine(arsenal::test::kKeeperPassword);
    const pid_t pid = Connected(*holder);
    EXPECT_GT(Found(*holder), 0) << "the password is in memory while its connection lives";
    EXPECT_FALSE(OpenToItsUser(pid)) << "a process that holds a password is no other process's to read or trace";
    holder->WriteLine("crash");
    holder->Wait();
    for (const std::string& core : Cores()) {
        EXPECT_FALSE(Holds(core, arsenal::test::kKeeperPassword)) << core << " holds the password";
    }
    EXPECT_TRUE(Cores().empty());
}

TEST_F(ServerSecrets, MovingToAFileLetsTheServerAndItsPasswordGo) {
    auto holder = Holder("keeper");
    holder->WriteLine(arsenal::test::kKeeperPassword);
    Connected(*holder);
    EXPECT_GT(Found(*holder), 0);
    holder->WriteLine("leave");
    EXPECT_EQ(holder->ReadLine(), "left");
    EXPECT_EQ(Found(*holder), 0);
    // The server sees the connection end a moment after the program closed it.
    std::string left;
    for (int i = 0; i < 100 && (left = PgServer::Shared().One("SELECT count(*) FROM pg_stat_activity WHERE usename = "
                                                              "'keeper'")) != "0";
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(left, "0") << "connections of the server still open";
}

} // namespace
