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

#include <chrono>
#include <thread>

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
        using arsenal::data::KeysetCursor;
        log_.postWork = KeysetCursor::kChunkSize + KeysetCursor::kPageSize + KeysetCursor::kNearBefore +
                        KeysetCursor::kNearAfter + 32;
    }
    void TearDown() override { arsenal::data::pg::LinkState::CloseAll(); }

    // The entries of the log's indexes and the rows of whole reads of it the server's scans have
    // read so far, index conditions and filters alike. A backend hands its counts in as it ends, or
    // while it lives no more than once a second, so they are read once every other connection to
    // the register has ended and this one has handed in its own (the test's UPDATE reads the log).
    std::int64_t RowsScanned() {
        arsenal::data::pg::LinkState::CloseAll();
        const std::string others = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                   " AND backend_type = 'client backend' AND pid <> pg_backend_pid()";
        for (int i = 0; i < 6000 && log_.one(others) > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(log_.one(others), 0) << "connections to the register still open: their reads are not counted";
        log_.exec("SELECT pg_stat_force_next_flush()");
        return log_.one("SELECT coalesce((SELECT sum(idx_tup_read) FROM pg_stat_user_indexes WHERE relname = "
                        "'Kontrol'), 0) + coalesce((SELECT seq_tup_read FROM pg_stat_user_tables WHERE relname = "
                        "'Kontrol'), 0)");
    }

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

// Paging up and down from the middle of the log sorted by a date some uses lack (still out): each
// step on from a chunk of keys read already is a range of the date's index, the rows whose date
// is NULL asked apart, so that the server reads about the rows shown, not every row past them.
TEST_F(ServerPosts, PagingThroughASortByADateScansAboutTheRowsShown) {
    log_.exec("UPDATE \"Kontrol\" SET \"Date_put\" = NULL WHERE arsenal_key % 10 = 0; ANALYZE \"Kontrol\"");
    for (const char* order : {"Date_put", "Date_put DESC"}) {
        for (int step : {-40, 40}) {
            SCOPED_TRACE(std::string(order) + (step < 0 ? ", up" : ", down"));
            const auto visit = [&](int steps) {
                const std::int64_t before = RowsScanned();
                {
                    std::unique_ptr<TADOTable> t = OpenLog(log_, {order, order, false});
                    t->SetRecNo(t->RecordCount() / 2);
                    Taken(*t);
                    for (int i = 0; i < steps; ++i) {
                        t->MoveBy(step);
                        Taken(*t);
                    }
                }
                return RowsScanned() - before;
            };
            const std::int64_t jump = visit(0);
            // A thousand rows: two chunks of keys read with a seek each, four pages of rows read by
            // their keys (an entry of the key's index each), and the rows the seeks start from.
            EXPECT_LE(visit(25) - jump, 5 * arsenal::data::KeysetCursor::kChunkSize);
        }
    }
}
