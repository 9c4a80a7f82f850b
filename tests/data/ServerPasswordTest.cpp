// Where a password may go: to a server whose certificate is checked, over a Unix socket or the
// loopback, and elsewhere only once the person has been told that the server is not verified and
// has agreed for the link. An impostor that asks for the password in the clear receives nothing
// without that, and once agreed it receives it once: the cause of its refusal is read from the
// same attempt.

#include "ErrorOf.h"
#include "FakeServer.h"
#include "PgServer.h"
#include "ServerRegister.h"
#include "TestSupport.h"

#include "data/pg/Dial.h"
#include "data/pg/LinkState.h"
#include "data/pg/PgConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <thread>

using arsenal::data::pg::LinkState;
using arsenal::data::pg::ReadPgLink;
using arsenal::test::FakeServer;
using arsenal::test::PgServer;
using arsenal::test::TempDir;
using arsenal::test::WriteBytes;
using Kind = EDatabaseError::Kind;

namespace {

constexpr const char* kSecret = "Секрет-кладовщика 42";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ServerPasswords : public ::testing::Test {
protected:
    void SetUp() override {
        outside_ = FakeServer::OutsideAddress();
        if (outside_.empty()) {
            GTEST_SKIP() << "this machine has no address but the loopback";
        }
    }
    void TearDown() override {
        LinkState::CloseAll();
        ::unsetenv("PGPASSWORD");
        ::unsetenv("PGSERVICEFILE");
    }

    std::string Link(const std::string& uri) {
        const std::string path = dir_.Path("chop.mdb");
        WriteBytes(path, uri + "\n");
        return path;
    }
    std::string FakeUri(const FakeServer& fake, const std::string& extra = "") {
        return "postgresql://ivanova@" + outside_ + ":" + std::to_string(fake.Port()) + "/chop" +
               (extra.empty() ? "" : "?" + extra);
    }
    // Connects with prompts that count what they were asked: the password answers typed_, the
    // question whether to send it answers `agree` (no question at all when `ask` is false).
    std::optional<EDatabaseError> Connect(const std::string& path, bool ask, bool agree) {
        auto password = [this](const std::string&) -> std::optional<std::string> {
            ++passwordsAsked_;
            return typed_;
        };
        arsenal::data::pg::ConsentPrompt consent;
        if (ask) {
            consent = [this, agree](const std::string& question) {
                questions_.push_back(question);
                return agree;
            };
        }
        return arsenal::test::ErrorOf([&] { LinkState::For(ReadPgLink(path), password, consent)->Lease(); });
    }

    std::string outside_;
    TempDir dir_;
    std::string typed_ = kSecret;
    int passwordsAsked_ = 0;
    std::vector<std::string> questions_;
};

// However the link asks for encryption short of checking the certificate, the impostor gets
// nothing unless the person agrees. (One that demands encryption never reaches the password here:
// the impostor offers none.)
TEST_F(ServerPasswords, AnUnverifiedServerGetsNoPasswordUnlessThePersonAgrees) {
    for (const char* mode : {"", "sslmode=disable", "sslmode=allow", "sslmode=prefer"}) {
        SCOPED_TRACE(mode);
        FakeServer fake(FakeServer::Behaviour::AsksForThePassword);
        questions_.clear();
        passwordsAsked_ = 0;
        const auto e = Connect(Link(FakeUri(fake, mode)), true, false);
        ASSERT_TRUE(e);
        EXPECT_TRUE(Contains(e->what(), "пароль непроверенному серверу не отправлен")) << e->what();
        ASSERT_EQ(questions_.size(), 1u);
        EXPECT_TRUE(Contains(questions_[0], outside_ + ":" + std::to_string(fake.Port()))) << questions_[0];
        EXPECT_TRUE(Contains(questions_[0], "sslmode=verify-full")) << questions_[0];
        EXPECT_EQ(passwordsAsked_, 0);
        EXPECT_TRUE(fake.Passwords().empty());
        LinkState::CloseAll();
    }
}

// libpq finds a password by itself in the password file, in PGPASSWORD and in the service file's
// entry: none of them goes to the impostor, whether the person says no or nobody can be asked
// (the tools), and the message says how to mend the link.
TEST_F(ServerPasswords, NoPasswordLibpqFindsGoesWithoutConsent) {
    FakeServer fake(FakeServer::Behaviour::AsksForThePassword);
    const std::string port = std::to_string(fake.Port());
    struct Source {
        const char* name;
        std::function<std::string()> link; // sets the source up, gives the link's line
    };
    const Source sources[] = {
        {"password file",
         [&] {
             const std::string passfile = dir_.Path("pgpass");
             WriteBytes(passfile, std::string("*:*:*:*:") + kSecret + "\n");
             ::chmod(passfile.c_str(), 0600);
             return FakeUri(fake, "passfile=" + passfile);
         }},
        {"PGPASSWORD",
         [&] {
             ::setenv("PGPASSWORD", kSecret, 1);
             return FakeUri(fake);
         }},
        {"service file",
         [&] {
             const std::string services = dir_.Path("pg_service.conf");
             WriteBytes(services, "[chop]\nhost=" + outside_ + "\nport=" + port +
                                      "\ndbname=chop\nuser=ivanova\npassword=" + kSecret + "\n");
             ::setenv("PGSERVICEFILE", services.c_str(), 1);
             return std::string("service=chop");
         }},
    };
    for (const Source& source : sources) {
        for (const bool ask : {true, false}) {
            SCOPED_TRACE(std::string(source.name) + (ask ? ", the person says no" : ", nobody to ask"));
            const std::string link = Link(source.link());
            const auto e = Connect(link, ask, false);
            ASSERT_TRUE(e);
            EXPECT_TRUE(
                Contains(e->what(), ask ? "пароль непроверенному серверу не отправлен" : "подлинность не проверена"))
                << e->what();
            if (!ask) {
                EXPECT_TRUE(Contains(e->what(), "sslmode=verify-full")) << e->what();
            }
            EXPECT_TRUE(fake.Passwords().empty()) << fake.Passwords().front();
            LinkState::CloseAll();
        }
        ::unsetenv("PGPASSWORD");
        ::unsetenv("PGSERVICEFILE");
    }

    questions_.clear();
    const auto tls = Connect(Link(FakeUri(fake, "sslmode=require")), true, true);
    ASSERT_TRUE(tls);
    EXPECT_TRUE(Contains(tls->what(), "не поддерживает защищённое соединение")) << tls->what();
    EXPECT_TRUE(questions_.empty());
    EXPECT_TRUE(fake.Passwords().empty());
}

TEST_F(ServerPasswords, OnceAgreedThePasswordGoesOnceAndTheRefusalIsTold) {
    FakeServer fake(FakeServer::Behaviour::AsksForThePassword);
    const auto e = Connect(Link(FakeUri(fake)), true, true);
    ASSERT_TRUE(e);
    EXPECT_EQ(questions_.size(), 1u);
    // Asked, refused, asked again ("не подошёл") up to the limit: each answer sent once, none
    // again to read why it was refused.
    EXPECT_EQ(passwordsAsked_, 3);
    EXPECT_EQ(fake.Passwords(), std::vector<std::string>(3, kSecret));
    EXPECT_TRUE(Contains(e->what(), "не принял пароль")) << e->what();
}

// A service file that holds the entry past what the program reads of it (libpq reads on) is
// refused, so that the entry's password cannot pass unseen.
TEST_F(ServerPasswords, AServiceFileTooLargeToReadWholeIsRefused) {
    FakeServer fake(FakeServer::Behaviour::AsksForThePassword);
    const std::string services = dir_.Path("pg_service.conf");
    std::string text;
    while (text.size() < 2 * 1024 * 1024) {
        text += "# a comment line of the kind administrators write\n";
    }
    WriteBytes(services, text + "[chop]\npassword=" + kSecret + "\n");
    ::setenv("PGSERVICEFILE", services.c_str(), 1);
    const auto e = Connect(Link(FakeUri(fake, "service=chop")), true, false);
    ASSERT_TRUE(e);
    EXPECT_TRUE(Contains(e->what(), "\"" + services + "\", а он слишком большой")) << e->what();
    EXPECT_TRUE(fake.Passwords().empty());
}

// The person's yes holds for the link until the program ends, also after moving to a file and
// back (which lets the link's connections and password go); a no is asked again next time.
TEST_F(ServerPasswords, AYesHoldsForTheLinkWhileTheProgramRuns) {
    FakeServer fake(FakeServer::Behaviour::AsksForThePassword);
    const std::string link = Link(FakeUri(fake));
    EXPECT_TRUE(Connect(link, true, false));
    EXPECT_TRUE(Connect(link, true, true));
    ASSERT_EQ(questions_.size(), 2u) << "a no is not kept";
    EXPECT_TRUE(Contains(questions_[1], "Если ответить «Да»")) << questions_[1];
    const size_t sent = fake.Passwords().size();
    EXPECT_GT(sent, 0u);
    LinkState::LetUnusedGo();
    EXPECT_TRUE(Connect(link, true, false));
    EXPECT_EQ(questions_.size(), 2u) << "asked again after the yes";
    EXPECT_GT(fake.Passwords().size(), sent) << "the password did not go after the yes";
}

// A socket, the loopback and a checked certificate take the password without a question.
TEST_F(ServerPasswords, TrustedServersAreNotAskedAbout) {
    PgServer& server = PgServer::Shared();
    const std::string db = arsenal::test::MakeServerRegister(server, "trusted");
    typed_ = arsenal::test::kKeeperPassword;
    const std::string port = std::to_string(server.Port());
    for (const std::string& uri :
         {server.SocketUri(db, "keeper"), server.TcpUri(db, "keeper"), server.TcpUri(db, "keeper", {}, "127.0.0.1"),
          "postgresql://keeper@localhost:" + port + "/" + db +
              "?sslmode=verify-full&sslrootcert=" + server.RootCertificate()}) {
        SCOPED_TRACE(uri);
        passwordsAsked_ = 0;
        questions_.clear();
        EXPECT_FALSE(Connect(Link(uri), true, false));
        EXPECT_EQ(passwordsAsked_, 1);
        EXPECT_TRUE(questions_.empty());
        LinkState::CloseAll();
    }
}

// The person may take longer to type the password than the server is given to answer: the time
// in the box is the person's, and the connection is made once it is typed.
TEST_F(ServerPasswords, TheTimeTakenToTypeThePasswordIsNotTheServers) {
    PgServer& server = PgServer::Shared();
    const std::string db = arsenal::test::MakeServerRegister(server, "slow_typist");
    const std::string link = Link(server.TcpUri(db, "keeper"));
    int asked = 0;
    auto password = [&](const std::string&) -> std::optional<std::string> {
        ++asked;
        std::this_thread::sleep_for(arsenal::data::pg::kConnectTimeout + std::chrono::milliseconds(500));
        return std::string(arsenal::test::kKeeperPassword);
    };
    const auto e = arsenal::test::ErrorOf([&] { LinkState::For(ReadPgLink(link), password, {})->Lease(); });
    EXPECT_FALSE(e) << e->what();
    EXPECT_EQ(asked, 1);
}

// A password libpq found by itself that the server refuses is named by where it was found, so
// that the person knows what to correct.
TEST_F(ServerPasswords, ARefusedPasswordIsNamedByWhereItWasFound) {
    PgServer& server = PgServer::Shared();
    const std::string db = arsenal::test::MakeServerRegister(server, "found");
    const std::string services = dir_.Path("pg_service.conf");
    WriteBytes(services, "[chop]\nhost=" + server.SocketDir() + "\nport=" + std::to_string(server.Port()) +
                             "\ndbname=" + db + "\nuser=keeper\npassword=wrong\n");
    struct Case {
        const char* variable;
        const char* value;
        std::string link;
        std::string named;
    };
    const Case cases[] = {
        {"PGPASSWORD", "wrong", server.SocketUri(db, "keeper"), "переменной окружения PGPASSWORD"},
        {"PGSERVICEFILE", services.c_str(), "service=chop", "файла служб PostgreSQL \"" + services + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        ::setenv(c.variable, c.value, 1);
        // As the tools connect: nobody to ask for another password.
        const std::string link = Link(c.link);
        const auto e = arsenal::test::ErrorOf([&] { LinkState::For(ReadPgLink(link), {}, {})->Lease(); });
        ::unsetenv(c.variable);
        ASSERT_TRUE(e);
        EXPECT_TRUE(Contains(e->what(), "а пароль из " + c.named)) << e->what();
        LinkState::CloseAll();
    }
}

} // namespace
