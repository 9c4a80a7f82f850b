// A server's name that the name service never answers for: the lookup waits at the program's one
// wait point, where the windows paint, show what is waited for and may cancel it, within the time
// to connect. The child process that connects has a resolver configuration of its own (a mount
// namespace) naming a name server that takes every question and answers none.

#include "ChildProcess.h"
#include "TestSupport.h"

#include "data/DatabaseError.h"
#include "data/Engine.h"
#include "data/Waiting.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>

using arsenal::test::SaidInChild;
using arsenal::test::TempDir;
using arsenal::test::WriteBytes;

namespace {

constexpr const char* kSilentNameServer = "127.0.0.77";

// In the child: the name server that never answers, as the only one; "" when set, else why not.
std::string SilenceTheNameService(const TempDir& dir) {
    const std::string conf = dir.Path("resolv.conf");
    WriteBytes(conf, std::string("nameserver ") + kSilentNameServer + "\noptions timeout:5 attempts:2\n");
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        return "skip: no mount namespace of its own here";
    }
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    ::inet_pton(AF_INET, kSilentNameServer, &address.sin_addr);
    if (udp < 0 || ::bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return "skip: no name server of its own here";
    }
    return "";
}

TEST(ServerLookup, ANameServiceThatNeverAnswersIsWaitedForWhereTheWindowsPaint) {
    TempDir dir;
    const std::optional<std::string> said = SaidInChild(
        [&]() -> std::string {
            if (std::string why = SilenceTheNameService(dir); !why.empty()) {
                return why;
            }
            const std::string link = dir.Path("chop.mdb");
            WriteBytes(link, "postgresql://clerk@db.chop.example/chop\n");
            // The person sees what is waited for and cancels it at once.
            std::string shown;
            arsenal::data::SetWaitHook([&](const arsenal::data::SocketWait& wait) {
                shown = wait.what;
                return arsenal::data::WaitEnd::Cancelled;
            });
            try {
                arsenal::data::OpenConnection(link);
                return "connected";
            } catch (const EDatabaseError& e) {
                return shown + " | " + e.what();
            }
        },
        std::chrono::seconds(8));
    if (said && said->rfind("skip", 0) == 0) {
        GTEST_SKIP() << *said;
    }
    ASSERT_TRUE(said) << "the name service held the program for longer than it may wait";
    EXPECT_NE(said->find("Подключение к серверу \"db.chop.example"), std::string::npos) << *said;
    EXPECT_NE(said->find("отменено"), std::string::npos) << *said;
}

} // namespace
