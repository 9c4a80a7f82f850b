// A link naming a primary and its streaming standby (libpq's several hosts, read-write connections
// only): the primary goes away while the program runs, the post that meets it says so and keeps
// the row, and once the standby is promoted the next post reaches it, stored once.

#include "ErrorOf.h"
#include "PgServer.h"
#include "ServerRegister.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using arsenal::test::ErrorOf;
using arsenal::test::PgClient;
using arsenal::test::PgServer;
using arsenal::test::TempDir;
using Kind = EDatabaseError::Kind;

namespace {

TEST(Failover, TheNextPostAfterAFailoverReachesTheNewPrimaryOnce) {
    PgServer primary(PgServer::Options{true});
    const std::string db = arsenal::test::MakeServerRegister(primary);
    std::unique_ptr<PgServer> standby = primary.MakeStandby();
    TempDir dir;
    const std::string link = arsenal::test::WriteLink(
        dir, "postgresql://clerk@127.0.0.1:" + std::to_string(primary.Port()) +
                 ",127.0.0.1:" + std::to_string(standby->Port()) + "/" + db + "?target_session_attrs=read-write");
    auto onStandby = [&](const std::string& sql) { return standby->One(sql, db); };

    TADOTable log;
    log.SetConnectionString(arsenal::data::BuildConnectionString(link));
    log.SetTableName("Kontrol");
    log.Open();
    EXPECT_TRUE(log.CanModify());
    log.Insert();
    log.FieldByName("ID_S")->SetAsString("1");
    log.FieldByName("ID_G")->SetAsString("1");
    log.FieldByName("Date_take")->SetAsString("10.10.2026 10:00");
    log.Post();

    // The primary goes; its last changes have reached the standby on the way out.
    primary.Stop();
    log.Insert();
    log.FieldByName("ID_S")->SetAsString("2");
    log.FieldByName("ID_G")->SetAsString("2");
    log.FieldByName("Date_take")->SetAsString("11.10.2026 11:00");
    const auto met = ErrorOf([&] { log.Post(); });
    ASSERT_TRUE(met);
    EXPECT_EQ(met->GetKind(), Kind::Connection);
    EXPECT_EQ(log.State(), dsInsert);
    EXPECT_EQ(log.FieldByName("Date_take")->AsString(), "11.10.2026 11:00:00");

    // Not promoted yet: only a standby answers, and the message says what to wait for.
    const auto waiting = ErrorOf([&] { log.Post(); });
    ASSERT_TRUE(waiting);
    EXPECT_NE(std::string(waiting->what()).find("ни один из них сейчас не главный"), std::string::npos)
        << waiting->what();
    EXPECT_EQ(log.State(), dsInsert);

    standby->Promote();
    log.Post();
    EXPECT_EQ(log.State(), dsBrowse);
    EXPECT_EQ(onStandby("SELECT count(*) FROM \"Kontrol\" WHERE \"Date_take\" = '2026-10-11 11:00'"), "1");
    EXPECT_EQ(onStandby("SELECT count(*) FROM \"Kontrol\" WHERE \"Date_take\" = '2026-10-10 10:00'"), "1");
    EXPECT_EQ(onStandby("SELECT count(*) FROM \"Kontrol\""), "4");

    // Editing goes on on the new primary.
    log.First();
    log.Edit();
    log.FieldByName("Date_put")->SetAsString("01.03.2026 21:00");
    log.Post();
    EXPECT_EQ(onStandby("SELECT \"Date_put\"::text FROM \"Kontrol\" ORDER BY arsenal_key LIMIT 1"),
              "2026-03-01 21:00:00");
    log.Close();
    arsenal::data::pg::LinkState::CloseAll();
}

} // namespace
