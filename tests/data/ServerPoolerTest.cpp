// The register behind a real PgBouncer, holding a server connection per client and lending one per transaction,
// refusing the startup options or dropping them: the tables browsed and edited, a query read a window at a time, the
// program's settings in force whatever another client left on the server's connection, the
// statement time limit enforced, and the pooler's own refusal named as the pooler's.

#include "ErrorOf.h"
#include "LinkDatasets.h"
#include "PgBouncer.h"
#include "PgServer.h"
#include "ServerRegister.h"

#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

using arsenal::test::ColumnOf;
using arsenal::test::OpenTable;
using arsenal::test::PgBouncer;
using arsenal::test::PgClient;
using arsenal::test::PgServer;
using arsenal::test::TempDir;
using Kind = EDatabaseError::Kind;

namespace {

struct PoolerCase {
    PgBouncer::Mode mode;
    bool dropOptions;
    const char* name;
};

class ServerPooler : public ::testing::TestWithParam<PoolerCase> {
protected:
    static void SetUpTestSuite() { db_ = arsenal::test::MakeServerRegister(PgServer::Shared(), "pooled"); }
    static void TearDownTestSuite() { bouncers_.clear(); }
    void TearDown() override { arsenal::data::pg::LinkState::CloseAll(); }

    // One pooler per case for the whole suite; in transaction mode one server connection per
    // database and role, so that every client's transactions run on the same one.
    static PgBouncer& Bouncer() {
        const PoolerCase& c = GetParam();
        auto& bouncer = bouncers_[c.name];
        if (!bouncer) {
            PgBouncer::Options options;
            options.mode = c.mode;
            options.dropOptions = c.dropOptions;
            options.poolSize = c.mode == PgBouncer::Mode::Transaction ? 1 : 8;
            options.users = {"postgres", "clerk"};
            bouncer = std::make_unique<PgBouncer>(PgServer::Shared(), options);
        }
        return *bouncer;
    }
    std::string Link(const std::string& uri) { return arsenal::test::WriteLink(dir_, uri); }
    std::string ClerkLink() { return Link(Bouncer().SocketUri(db_, "clerk")); }
    static std::string Stored(const std::string& sql) {
        return PgClient(PgServer::Shared().AdminConnInfo(db_)).One(sql);
    }

    static std::unique_ptr<TADODataSet> Query(const std::string& link, const std::string& sql) {
        auto q = arsenal::test::CommandDataSet(link, sql);
        q->SetActive(true);
        return q;
    }

    static std::string db_;
    static std::map<std::string, std::unique_ptr<PgBouncer>> bouncers_;
    TempDir dir_;
};

std::string ServerPooler::db_;
std::map<std::string, std::unique_ptr<PgBouncer>> ServerPooler::bouncers_;

TEST_P(ServerPooler, TheTablesAreBrowsedAndEdited) {
    auto people = OpenTable(ClerkLink(), "Sotrudniki");
    EXPECT_EQ(ColumnOf(*people, "FIO"),
              (std::vector<std::string>{"Иванов Иван Иванович", "Петрова Ольга Сергеевна", "Сидоров Пётр Ильич"}));
    people->Last();
    people->Edit();
    people->FieldByName("Telefon")->SetAsString(std::string("+7 ") + GetParam().name);
    people->Post();
    EXPECT_EQ(Stored("SELECT \"Telefon\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 3"),
              std::string("+7 ") + GetParam().name);

    auto log = OpenTable(ClerkLink(), "Kontrol");
    log->Append();
    log->FieldByName("ID_S")->SetAsString("3");
    log->FieldByName("ID_G")->SetAsString("3");
    log->FieldByName("Date_take")->SetAsString("17.11.2026 09:30");
    log->Post();
    EXPECT_EQ(ColumnOf(*log, "Date_take"),
              (std::vector<std::string>{"01.03.2026 08:00:00", "02.03.2026", "17.11.2026 09:30:00"}));
    log->Last();
    log->Delete();
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Kontrol\""), "2");
}

TEST_P(ServerPooler, AQueryIsReadWholeAWindowAtATime) {
    auto q = Query(ClerkLink(), "SELECT g FROM generate_series(1, 700) AS g");
    EXPECT_EQ(q->RecordCount(), 700);
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<std::string> values = ColumnOf(*q, "g");
        ASSERT_EQ(values.size(), 700u);
        EXPECT_EQ(values.front(), "1");
        EXPECT_EQ(values[256], "257");
        EXPECT_EQ(values.back(), "700");
    }
}

// In transaction mode the server's connection goes from client to client with whatever
// settings the last one left; the program's own hold in every transaction all the same.
TEST_P(ServerPooler, TheProgramsSettingsHoldWhateverAnotherClientLeft) {
    PgClient(Bouncer().ConnInfo(db_, "clerk"))
        .Exec("SET statement_timeout = 0; SET DateStyle = 'SQL, MDY'; SET search_path = pg_catalog; "
              "SET extra_float_digits = -3");
    auto q = Query(ClerkLink(), "SELECT current_setting('statement_timeout') AS t, current_setting('DateStyle') AS d,"
                                " current_setting('search_path') AS p, '2026-11-17'::date::text AS day,"
                                " 0.1::float8::text AS f");
    EXPECT_EQ(q->FieldByName("t")->AsString(), "8s");
    EXPECT_EQ(q->FieldByName("d")->AsString(), "ISO, YMD");
    EXPECT_EQ(q->FieldByName("p")->AsString(), "\"$user\", public");
    EXPECT_EQ(q->FieldByName("day")->AsString(), "2026-11-17");
    EXPECT_EQ(q->FieldByName("f")->AsString(), "0.1");
    auto log = OpenTable(ClerkLink(), "Kontrol");
    EXPECT_EQ(log->FieldByName("Date_take")->AsString(), "01.03.2026 08:00:00");
}

TEST_P(ServerPooler, TheStatementTimeLimitIsEnforced) {
    if (GetParam().dropOptions) {
        GTEST_SKIP() << "the time limit is the same whether the options are refused or dropped";
    }
    PgClient(Bouncer().ConnInfo(db_, "clerk")).Exec("SET statement_timeout = 0");
    const auto e = arsenal::test::ErrorOf([&] { Query(ClerkLink(), "SELECT pg_sleep(9) AS s"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->SqlState(), "57014") << e->what();
    EXPECT_NE(std::string(e->what()).find("не успел выполнить запрос за 8 секунд"), std::string::npos) << e->what();
}

TEST_P(ServerPooler, ThePoolersRefusalIsNamedAsThePoolers) {
    PgServer::Shared().CreateRole("stranger");
    const auto e = arsenal::test::ErrorOf([&] { OpenTable(Link(Bouncer().SocketUri(db_, "stranger")), "Guns"); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetKind(), Kind::Connection);
    EXPECT_NE(std::string(e->what()).find("Пул подключений"), std::string::npos) << e->what();
    EXPECT_NE(std::string(e->what()).find("нет в списке пользователей пула"), std::string::npos) << e->what();
}

// libpq sends the options of PGOPTIONS (or of the service's entry) by itself when the program
// sends none: a pooler that refuses them is told to be refusing them, and where they come from.
TEST_P(ServerPooler, OptionsFromOutsideTheLinkAreNamedWhenThePoolerRefusesThem) {
    ::setenv("PGOPTIONS", "-c lock_timeout=5s", 1);
    const auto e = arsenal::test::ErrorOf([&] { OpenTable(ClerkLink(), "Guns"); });
    ::unsetenv("PGOPTIONS");
    if (GetParam().dropOptions) {
        EXPECT_FALSE(e) << e->what();
        return;
    }
    ASSERT_TRUE(e);
    EXPECT_NE(std::string(e->what()).find("Пул подключений"), std::string::npos) << e->what();
    EXPECT_NE(std::string(e->what()).find("из переменной окружения PGOPTIONS"), std::string::npos) << e->what();
}

// What the pooler itself ends a statement for, told as the pooler's and by its cause, not as a
// server gone: a pooler in statement mode, which takes no transaction (a post is one), and a pool
// whose only server connection another client holds longer than a query may wait for it.
TEST(ServerPoolerEnds, AStatementForItsOwnCause) {
    PgServer& server = PgServer::Shared();
    const std::string db = arsenal::test::MakeServerRegister(server, "pool_ends");
    TempDir dir;
    struct Case {
        const char* name;
        PgBouncer::Mode mode;
        const char* says;
    };
    const Case cases[] = {
        {"statement mode", PgBouncer::Mode::Statement, "в режиме statement"},
        {"pool taken", PgBouncer::Mode::Transaction, "заняты"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PgBouncer::Options options;
        options.mode = c.mode;
        options.poolSize = 1;
        options.queryWaitSeconds = 1;
        options.users = {"postgres", "clerk"};
        PgBouncer bouncer(server, options);
        PgClient other(bouncer.ConnInfo(db, "clerk"));
        if (c.mode == PgBouncer::Mode::Transaction) {
            other.Exec("BEGIN; SELECT 1");
        }
        const auto e = arsenal::test::ErrorOf([&] {
            auto guns = OpenTable(arsenal::test::WriteLink(dir, bouncer.SocketUri(db, "clerk")), "Guns");
            guns->Edit();
            guns->FieldByName("Model_guns")->SetAsString("ИЖ-71М");
            guns->Post();
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetKind(), Kind::Connection) << e->what();
        EXPECT_NE(std::string(e->what()).find("Пул подключений"), std::string::npos) << e->what();
        EXPECT_NE(std::string(e->what()).find(c.says), std::string::npos) << e->what();
        arsenal::data::pg::LinkState::CloseAll();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ServerPooler,
                         ::testing::Values(PoolerCase{PgBouncer::Mode::PerClient, false, "per_client"},
                                           PoolerCase{PgBouncer::Mode::Transaction, false, "transaction"},
                                           PoolerCase{PgBouncer::Mode::PerClient, true, "per_client_drop"},
                                           PoolerCase{PgBouncer::Mode::Transaction, true, "transaction_drop"}),
                         [](const ::testing::TestParamInfo<PoolerCase>& c) { return c.param.name; });

} // namespace
