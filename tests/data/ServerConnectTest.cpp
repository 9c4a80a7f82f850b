// Connections to a real server through link files: the password from libpq's password file or
// asked once (right, wrong, cancelled), TLS checked by libpq, and a server that is down, stops or
// stops answering: a clear message within a bounded time, and working again once it is back.

#include "ErrorOf.h"
#include "PgServer.h"
#include "ServerRegister.h"
#include "TestSupport.h"

#include "data/pg/Dial.h"
#include "data/pg/LinkState.h"
#include "data/pg/PgConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <utility>

using arsenal::data::pg::LinkState;
using arsenal::data::pg::PgConnection;
using arsenal::data::pg::ReadPgLink;
using arsenal::test::PgServer;
using arsenal::test::TempDir;
using arsenal::test::WriteBytes;
using Kind = EDatabaseError::Kind;

namespace {

// Each test has its own directory and prompt record, while the server, its roles and db_ are
// shared. A test writes a link file with Link, scripts the password prompt with Answers, and
// connects with Open or OpenFails, both of which go through LinkState.
class ServerConnect : public ::testing::Test {
protected:
    // googletest calls this once for each suite built on the fixture, so ServerFaults, which
    // inherits it, runs it again on the same server: the calls must bear repeating. "keeper" is
    // created with a password and "clerk" without one, so tests that are not about passwords
    // connect as clerk.
    static void SetUpTestSuite() {
        PgServer& server = PgServer::Shared();
        db_ = server.CreateDatabase("pq");
        server.CreateRole("keeper", arsenal::test::kKeeperPassword);
        server.CreateRole("clerk");
    }
    // LinkState is reached through static calls and outlives a test, so its connections are closed
    // here, while the fixture that the prompts point to still exists.
    void TearDown() override { LinkState::CloseAll(); }

    static PgServer& Server() { return PgServer::Shared(); }

    // The name matters when one test uses two links: a second call with the same name overwrites
    // the first file.
    std::string Link(const std::string& uri, const std::string& name = "chop.mdb") {
        const std::string path = dir_.Path(name);
        WriteBytes(path, uri + "\n");
        return path;
    }
    // A prompt that answers from a list and counts what it was asked.
    arsenal::data::pg::PasswordPrompt Answers(std::vector<std::optional<std::string>> answers) {
        answers_ = std::move(answers);
        asked_.clear();
        // The prompt holds `this` and reads the fixture's current lists, so a later call of
        // Answers also changes what an earlier prompt replies.
        return [this](const std::string& prompt) -> std::optional<std::string> {
            // Recorded before the list is looked at, so a prompt nobody expected is still counted
            // when the list is empty.
            asked_.push_back(prompt);
            if (answers_.empty()) {
                // A list that has run out answers like a user who cancels.
                return std::nullopt;
            }
            std::optional<std::string> a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        };
    }
    std::shared_ptr<PgConnection> Open(const std::string& path, arsenal::data::pg::PasswordPrompt prompt = {}) {
        return LinkState::For(ReadPgLink(path), std::move(prompt))->Lease();
    }
    // The message of the error that opening the link gives.
    std::string OpenFails(const std::string& path, Kind kind, arsenal::data::pg::PasswordPrompt prompt = {}) {
        // A wrong kind is reported but the message is still returned, so the caller's checks of
        // the text run too. Exceptions of another type pass through.
        try {
            Open(path, std::move(prompt));
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.GetKind(), kind) << e.what();
            return e.what();
        }
        // FAIL() returns without a value and cannot be used in a function that returns a string;
        // the empty text then fails the caller's search as well.
        ADD_FAILURE() << "connected";
        return {};
    }

    static std::string db_;
    TempDir dir_;
    std::vector<std::optional<std::string>> answers_;
    std::vector<std::string> asked_;
};

std::string ServerConnect::db_;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ServerConnect, StatementsBindEveryValueAsText) {
    auto pq = Open(Link(Server().SocketUri(db_, "clerk")));
    EXPECT_EQ(pq->User(), "clerk");
    // The quote and semicolon come back unchanged because the value travels apart from the
    // statement. "41" is cast by the server and gives 42; std::nullopt arrives as NULL.
    auto r = pq->Exec("SELECT $1::text, $2::int + 1, $3::text IS NULL", {"it's; DROP TABLE x", "41", std::nullopt});
    ASSERT_EQ(r.RowCount(), 1);
    EXPECT_EQ(r.Text(0, 0), "it's; DROP TABLE x");
    EXPECT_EQ(r.Integer(0, 1), 42);
    EXPECT_TRUE(r.Bool(0, 2));
    // The connection's settings every text form relies on.
    EXPECT_EQ(pq->Exec("SELECT '2026-03-01 08:00'::timestamp::text").Text(0, 0), "2026-03-01 08:00:00");
    // Shorter than the 10 seconds after which the client gives up on an answer, so a working
    // server ends a slow statement itself first.
    EXPECT_EQ(pq->Exec("SELECT current_setting('statement_timeout')").Text(0, 0), "8s");
}

TEST_F(ServerConnect, TheRefusalNamesWhatIsMissing) {
    auto pq = Open(Link(Server().SocketUri(db_, "clerk")));
    try {
        pq->Exec("SELECT * FROM \"Оружие\"");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.GetKind(), Kind::Missing);
        // 42P01 is PostgreSQL's code for an undefined table; unlike the message text, it does not
        // depend on the server's language.
        EXPECT_EQ(e.SqlState(), "42P01");
        EXPECT_TRUE(Contains(e.what(), "нет таблицы \"Оружие\"")) << e.what();
    }
    // The connection goes on after a refusal.
    EXPECT_EQ(pq->Exec("SELECT 1").Integer(0, 0), 1);
}

TEST_F(ServerConnect, ThePasswordIsAskedOnceWhileTheLinksConnectionsLive) {
    const std::string path = Link(Server().SocketUri(db_, "keeper"));
    auto first = Open(path, Answers({arsenal::test::kKeeperPassword}));
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_TRUE(Contains(asked_[0], "\"keeper\"")) << asked_[0];
    EXPECT_FALSE(Contains(asked_[0], "не подошёл"));
    // Answers({}) also clears asked_, so an empty list afterwards means that this opening asked
    // nothing.
    auto second = Open(path, Answers({}));
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(second->Exec("SELECT current_user").Text(0, 0), "keeper");
    first.reset();
    second.reset();
    // Idle connections of the link are kept; opening another link lets them and the password go.
    Open(Link(Server().SocketUri(db_, "clerk"), "other.mdb"));
    auto again = Open(path, Answers({arsenal::test::kKeeperPassword}));
    EXPECT_EQ(asked_.size(), 1u);
}

TEST_F(ServerConnect, AWrongPasswordIsAskedAgainThenRefused) {
    const std::string path = Link(Server().SocketUri(db_, "keeper"));
    auto pq = Open(path, Answers({"неверный", arsenal::test::kKeeperPassword}));
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_TRUE(Contains(asked_[1], "Пароль не подошёл")) << asked_[1];
    pq.reset();
    // Forgets the password just accepted; with it kept, the next opening would have no reason to
    // ask.
    LinkState::CloseAll();

    // Four answers for three questions: the one left over shows that the limit on attempts ended
    // the asking. Had the list run out, the prompt would have answered as cancelled, which has a
    // different message.
    const std::string message = OpenFails(path, Kind::Other, Answers({"раз", "два", "три", "четыре"}));
    EXPECT_EQ(asked_.size(), 3u);
    EXPECT_TRUE(Contains(message, "не принял пароль пользователя \"keeper\"")) << message;
    for (const char* typed : {"раз", "два", "три"}) {
        EXPECT_FALSE(Contains(message, typed)) << message;
    }
}

TEST_F(ServerConnect, ACancelledOrUnaskablePasswordIsAClearMessage) {
    const std::string path = Link(Server().SocketUri(db_, "keeper"));
    // Two different cases: here the prompt is shown and gives nothing, while on the next line
    // there is no prompt to show.
    EXPECT_TRUE(Contains(OpenFails(path, Kind::Other, Answers({std::nullopt})), "отменено: пароль не введён"));
    EXPECT_TRUE(Contains(OpenFails(path, Kind::Other), "требует пароль пользователя \"keeper\""));
}

TEST_F(ServerConnect, ThePasswordFileIsLibpqsOwn) {
    const std::string passfile = dir_.Path("pgpass");
    // The fields are host, port, database, user and password, and * matches any value. On Unix
    // libpq ignores a password file that group or others can access, hence the mode 0600 set
    // before connecting.
    WriteBytes(passfile, "*:*:*:keeper:" + std::string(arsenal::test::kKeeperPassword) + "\n");
    ::chmod(passfile.c_str(), 0600);
    auto pq = Open(Link(Server().SocketUri(db_, "keeper") + "&passfile=" + passfile), Answers({}));
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(pq->Exec("SELECT current_user").Text(0, 0), "keeper");
}

TEST_F(ServerConnect, VerifyFullWorksAndARefusedCertificateNamesTheServer) {
    // Over TCP, because libpq does not use TLS on a Unix socket. verify-full checks both the
    // certificate's chain and the host name.
    auto pq =
        Open(Link(Server().TcpUri(db_, "clerk", "sslmode=verify-full&sslrootcert=" + Server().RootCertificate())));
    EXPECT_EQ(pq->Exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").Text(0, 0), "t");

    const std::string other = Link(
        Server().TcpUri(db_, "clerk", "sslmode=verify-full&sslrootcert=" + Server().OtherRootCertificate()), "o.mdb");
    const std::string message = OpenFails(other, Kind::Connection);
    EXPECT_TRUE(Contains(message, "не прошёл проверку защищённого соединения")) << message;
    EXPECT_TRUE(Contains(message, "localhost:" + std::to_string(Server().Port()))) << message;

    // No root certificate on this machine: the file is named, not the server blamed.
    const std::string missing = dir_.Path("нет-корня.crt");
    const std::string noRoot = OpenFails(
        Link(Server().TcpUri(db_, "clerk", "sslmode=verify-full&sslrootcert=" + missing), "n.mdb"), Kind::Connection);
    EXPECT_TRUE(Contains(noRoot, "корневому сертификату из файла \"" + missing + "\"")) << noRoot;
    EXPECT_FALSE(Contains(noRoot, "не прошёл проверку")) << noRoot;
}

TEST_F(ServerConnect, AServiceTheServiceFileLacksIsNamed) {
    // The file exists and holds another service, so what is missing is the service and not the
    // file.
    const std::string services = dir_.Path("pg_service.conf");
    WriteBytes(services, "[chop]\nhost=/nonexistent\n");
    ::setenv("PGSERVICEFILE", services.c_str(), 1);
    // The variable belongs to the whole process, so it is set only around this one opening.
    const std::string message = OpenFails(Link("service=нет_такой"), Kind::Damaged);
    ::unsetenv("PGSERVICEFILE");
    EXPECT_TRUE(Contains(message, "называет службу \"нет_такой\"")) << message;
    EXPECT_TRUE(Contains(message, "pg_service.conf")) << message;
}

TEST_F(ServerConnect, AServerThatIsNotThereIsNamedAtOnce) {
    // A host that starts with a slash is a socket directory to libpq. This one holds no socket, so
    // the attempt fails without waiting for a network timeout.
    TempDir empty;
    const auto start = std::chrono::steady_clock::now();
    const std::string message = OpenFails(Link("postgresql:///chop?host=" + empty.Dir() + "&port=1"), Kind::Connection);
    EXPECT_TRUE(Contains(message, "не отвечает")) << message;
    EXPECT_TRUE(Contains(message, empty.Dir() + ":1")) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ServerConnect, AMissingDatabaseIsRefusedByTheServer) {
    const std::string message = OpenFails(Link(Server().SocketUri("нет_такой", "clerk")), Kind::Connection);
    EXPECT_TRUE(Contains(message, "нет базы данных \"нет_такой\"")) << message;
}

// Past the password the server may still refuse: the right password is then not called wrong,
// nor asked for again, and the message says what the server refused.
TEST_F(ServerConnect, ARefusalAfterTheRightPasswordNamesItsCause) {
    // PUBLIC may connect to a new database by default. With that revoked, keeper's password is
    // accepted and the refusal comes only afterwards.
    const std::string closed = Server().CreateDatabase("closed");
    arsenal::test::PgClient(Server().AdminConnInfo(closed))
        .Exec("REVOKE CONNECT ON DATABASE " + closed + " FROM PUBLIC");
    struct Case {
        std::string database;
        std::string says;
    };
    const Case cases[] = {
        {"нет_такой", "нет базы данных \"нет_такой\""},
        {closed, "нет права подключаться к базе данных \"" + closed + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        const std::string message =
            OpenFails(Link(Server().SocketUri(c.database, "keeper")), Kind::Connection,
                      Answers({arsenal::test::kKeeperPassword, arsenal::test::kKeeperPassword}));
        EXPECT_EQ(asked_.size(), 1u) << "asked once, never told it did not fit";
        EXPECT_TRUE(Contains(message, c.says)) << message;
        EXPECT_FALSE(Contains(message, "пароль")) << message;
        // Drops what the link state holds, so the second case has to ask for the password again
        // and its count of one means something.
        LinkState::CloseAll();
    }
}

// What an attempt to connect met tells why it failed: it goes with the attempt when the attempt is
// handed on, as from the dial to the reading of the failure.
TEST(ServerDial, AnAttemptHandedOnKeepsWhatItMet) {
    arsenal::data::pg::Dialled met;
    // Every flag is set to true, unlike a default false, so one left behind by a move shows up.
    met.timedOut = met.noAttempt = met.reachedLogin = met.tlsRefused = met.needsPassword = met.usedPassword = true;
    met.sqlState = "08P01";
    met.text = "unsupported startup parameter: options";
    for (int hand = 0; hand < 2; ++hand) {
        SCOPED_TRACE(hand ? "assigned" : "constructed");
        arsenal::data::pg::Dialled on;
        if (hand) {
            on = std::move(met);
        } else {
            // Move-constructs a temporary from met and then assigns it; the other branch assigns
            // directly.
            on = arsenal::data::pg::Dialled(std::move(met));
        }
        EXPECT_TRUE(on.timedOut && on.noAttempt && on.needsPassword && on.usedPassword);
        EXPECT_TRUE(on.reachedLogin);
        EXPECT_TRUE(on.tlsRefused);
        EXPECT_EQ(on.sqlState, "08P01");
        EXPECT_EQ(on.text, "unsupported startup parameter: options");
        // Hands the contents back, so the second pass starts with a full set.
        met = std::move(on);
    }
}

// Tests that stop or freeze the shared server. Each must bring it back before it ends, since other
// tests use the same one.
class ServerFaults : public ServerConnect {};

TEST_F(ServerFaults, AStoppedServerIsAMessageAndTheNextStatementConnectsAgain) {
    auto pq = Open(Link(Server().SocketUri(db_, "clerk")));
    const int generation = pq->Generation();
    Server().Stop();
    // The first statement finds its open connection broken; the second has none and fails to make
    // a new one, so the messages differ.
    for (const char* says : {"прервалась", "не отвечает"}) {
        const auto e = arsenal::test::ErrorOf([&] { pq->Exec("SELECT 1"); });
        ASSERT_TRUE(e) << says;
        EXPECT_EQ(e->GetKind(), Kind::Connection);
        EXPECT_TRUE(Contains(e->what(), says)) << e->what();
    }
    Server().Start();
    // The same object connects again by itself, and its higher generation tells that the session
    // is a new one.
    EXPECT_EQ(pq->Exec("SELECT 2").Integer(0, 0), 2);
    EXPECT_GT(pq->Generation(), generation);
}

TEST_F(ServerFaults, AServerThatStopsAnsweringIsGivenUpWithinTheBound) {
    auto pq = Open(Link(Server().SocketUri(db_, "clerk")));
    Server().Freeze();
    const auto start = std::chrono::steady_clock::now();
    try {
        pq->Exec("SELECT 1");
        // Not FAIL(), which would leave the test at once and skip Thaw.
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.GetKind(), Kind::Connection);
        EXPECT_TRUE(Contains(e.what(), "не ответил за 10 секунд")) << e.what();
    }
    // Taken before Thaw, so the time covers only the wait for an answer.
    const auto waited = std::chrono::steady_clock::now() - start;
    Server().Thaw();
    EXPECT_GE(waited, arsenal::data::pg::kAnswerTimeout);
    EXPECT_LT(waited, arsenal::data::pg::kAnswerTimeout + std::chrono::seconds(2));
    EXPECT_EQ(pq->Exec("SELECT 3").Integer(0, 0), 3);
}

} // namespace
