// Posts on a long log on the server: each insert, update and delete keeps the count and the row's
// place by what it did, the server examining a few rows of the log, not all of them; another
// clerk's rows show at the post that meets them or at a refresh, as they are. What the server
// examines for the program is counted by a row security policy of the test's that takes a number
// from a sequence for every row of the log a statement of the clerk's looks at.

#include "PgServer.h"
#include "PostCases.h"
#include "ServerRegister.h"

#include "data/KeysetCursor.h"
#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

using namespace arsenal::test;

namespace {

class ServerPosts : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = MakeServerRegister(Server());
        Server().Exec("INSERT INTO \"Kontrol\" (\"ID_S\", \"ID_G\", \"Date_take\", \"Date_put\")"
                      " SELECT 1 + i % 3, 1 + i % 3, timestamp '2024-01-01' + i * interval '1 minute',"
                      " timestamp '2024-01-01' + (i + 30) * interval '1 minute' FROM generate_series(1, " +
                          std::to_string(kLogRows) +
                          ") AS i;"
                          "DELETE FROM \"Kontrol\" WHERE arsenal_key % 97 = 0;"
                          "ANALYZE \"Kontrol\";"
                          "CREATE SEQUENCE rows_seen; GRANT USAGE ON SEQUENCE rows_seen TO clerk;"
                          "CREATE FUNCTION seen() RETURNS boolean LANGUAGE sql VOLATILE"
                          " AS $$ SELECT nextval('rows_seen') > 0 $$;"
                          "ALTER TABLE \"Kontrol\" ENABLE ROW LEVEL SECURITY;"
                          "CREATE POLICY looked_at ON \"Kontrol\" FOR SELECT USING (seen());"
                          "CREATE POLICY added ON \"Kontrol\" FOR INSERT WITH CHECK (true);"
                          "CREATE POLICY changed ON \"Kontrol\" FOR UPDATE USING (true);"
                          "CREATE POLICY taken_away ON \"Kontrol\" FOR DELETE USING (true);",
                      db_);
        admin_ = std::make_unique<PgClient>(Server().AdminConnInfo(db_));
        log_.reg = WriteLink(dir_, Server().SocketUri(db_, "clerk"));
        log_.key = "arsenal_key";
        log_.exec = [this](const std::string& sql) { admin_->Exec(sql); };
        log_.one = [this](const std::string& sql) { return std::stoll(admin_->One(sql)); };
        log_.work = [this] { return std::stoll(admin_->One("SELECT last_value FROM rows_seen")); };
        log_.settle = [] {};
        log_.postWork = arsenal::data::KeysetCursor::kChunkSize + arsenal::data::KeysetCursor::kPageSize + 32;
    }
    void TearDown() override { arsenal::data::pg::LinkState::CloseAll(); }

    static PgServer& Server() { return PgServer::Shared(); }

    TempDir dir_;
    std::string db_;
    std::unique_ptr<PgClient> admin_;
    LogRegister log_;
};

} // namespace

TEST_F(ServerPosts, PostsKeepTheirPlaceAndCountExaminingAFewRows) {
    PostsKeepTheirPlaceAndCount(log_);
}

TEST_F(ServerPosts, AnotherClerksRowsShowAsTheyAre) {
    AnotherClerksRowsShowAsTheyAre(log_, "INSERT INTO \"Kontrol\" (\"ID_S\", \"ID_G\", \"Date_take\")"
                                         " VALUES (1, 1, '2031-01-01 08:00:00')");
}

TEST_F(ServerPosts, PostedRowsStayShownAfterAnUnseenChange) {
    PostedRowsStayShownAfterAnUnseenChange(log_);
}
