// Several clerks on one server register: two datasets of one program and two programs at once.
// Nothing is lost between them: a write to a row the other changed or deleted since it was read
// is refused and stores nothing, inserts at the same moment are all stored, refresh shows what
// the others posted, and a post whose answer was lost is never stored twice.

#include "ChildProcess.h"
#include "ErrorOf.h"
#include "PgServer.h"
#include "ServerRegister.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using arsenal::data::BuildConnectionString;
using arsenal::test::ChildProcess;
using arsenal::test::ErrorOf;
using arsenal::test::PgClient;
using arsenal::test::PgServer;
using arsenal::test::TempDir;
using Kind = EDatabaseError::Kind;

namespace {

// Gives each test a server register of its own and a link file to it. Datasets and child programs
// go in through that link as "clerk", while what was stored is read over a separate
// administrator's connection, so a check sees what the server holds and not what some dataset
// still shows.
class Clerks : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = arsenal::test::MakeServerRegister(Server());
        link_ = arsenal::test::WriteLink(dir_, Server().SocketUri(db_, "clerk"));
    }
    // Runs after the test body, whose datasets are locals and so are already destroyed when the
    // links are closed.
    void TearDown() override { arsenal::data::pg::LinkState::CloseAll(); }

    static PgServer& Server() { return PgServer::Shared(); }
    std::string Stored(const std::string& sql) { return PgClient(Server().AdminConnInfo(db_)).One(sql); }
    // An empty `link` means the fixture's own; the in-doubt test passes a second link file to the
    // same register.
    std::unique_ptr<TADOTable> Table(const std::string& name, const std::string& link = {}) {
        auto t = std::make_unique<TADOTable>();
        t->SetConnectionString(BuildConnectionString(link.empty() ? link_ : link));
        t->SetTableName(name);
        t->Open();
        return t;
    }
    // Starts the helper program with the link as its first argument, then `args`. It prints
    // "ready" once its table is open, and for an update once the new value is typed, then writes
    // nothing to the register until it reads a line.
    ChildProcess Clerk(const std::vector<std::string>& args) {
        std::vector<std::string> argv{ARSENAL_SERVER_CLERK, link_};
        argv.insert(argv.end(), args.begin(), args.end());
        return ChildProcess(argv);
    }
    TempDir dir_;
    std::string db_;
    std::string link_;
};

// Both datasets read the row before either writes, so the second write always rests on values that
// are out of date. Each case pairs a first act with a second and expects the first one's result to
// stand.
TEST_F(Clerks, TheSecondWriteOfARowTheFirstChangedOrDeletedIsRefused) {
    enum Act { Update, Delete };
    const struct {
        const char* what;
        Act first, second;
        const char* says; // what the refusal of the second says
        const char* stored;
    } cases[] = {
        {"update after update", Update, Update, "изменила", "первый"},
        {"delete after update", Update, Delete, "изменила", "первый"},
        {"update after delete", Delete, Update, "её уже нет", "<none>"},
        {"delete after delete", Delete, Delete, "её уже нет", "<none>"},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        // The keys run from 101 to 104. Rows of earlier cases may remain, but the new key is above
        // theirs, so Last() lands on the row of this case.
        Server().Exec("INSERT INTO \"Guns\" (\"ID_G\", \"Model_guns\") VALUES (" + std::to_string(100 + id) +
                          ", 'исходная')",
                      db_);
        auto first = Table("Guns");
        auto second = Table("Guns");
        // Both see the row, as their grids show it.
        first->Last();
        second->Last();
        ASSERT_EQ(first->FieldByName("Model_guns")->AsString(), "исходная");
        ASSERT_EQ(second->FieldByName("Model_guns")->AsString(), "исходная");
        auto act = [](TADOTable& t, Act a, const char* model) {
            if (a == Update) {
                t.Edit();
                t.FieldByName("Model_guns")->SetAsString(model);
                t.Post();
            } else {
                t.Delete();
            }
        };
        // The second clerk starts typing before the first one writes. `act` then calls Edit()
        // again on a dataset already editing, and the refusal expected below relies on that call
        // not reading the row afresh.
        if (c.second == Update) {
            second->Edit();
            second->FieldByName("Model_guns")->SetAsString("второй");
        }
        act(*first, c.first, "первый");
        const auto refused = ErrorOf([&] { act(*second, c.second, "второй"); });
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->GetKind(), Kind::RowChanged);
        EXPECT_NE(std::string(refused->what()).find(c.says), std::string::npos) << refused->what();
        const auto rows = PgClient(Server().AdminConnInfo(db_))
                              .Rows("SELECT \"Model_guns\" FROM \"Guns\" WHERE \"ID_G\" = " + std::to_string(100 + id));
        EXPECT_EQ(rows.empty() ? "<none>" : rows[0][0], c.stored);
        if (c.second == Update) {
            EXPECT_EQ(second->State(), dsEdit) << "the refused row stays as typed";
            EXPECT_EQ(second->FieldByName("Model_guns")->AsString(), "второй");
        }
    }
}

TEST_F(Clerks, RefreshShowsTheOthersRowsAndARowTheyDeletedGoes) {
    auto mine = Table("Sotrudniki");
    auto theirs = Table("Sotrudniki");
    mine->SetRecNo(3);
    ASSERT_EQ(mine->FieldByName("FIO")->AsString(), "Сидоров Пётр Ильич");
    theirs->Insert();
    theirs->FieldByName("FIO")->SetAsString("Новиков Олег");
    theirs->Post();
    // The post left this dataset on its new row, so it has to go back to the third before
    // deleting.
    theirs->SetRecNo(3);
    theirs->Delete(); // Сидоров, on whom the first clerk stands
    EXPECT_EQ(mine->FieldByName("FIO")->AsString(), "Сидоров Пётр Ильич") << "nothing changes before refresh";
    mine->Refresh();
    // Three rows, one added and one deleted, make three again, so the count alone would not show a
    // refresh. The name at position 3 does: the new row has moved up into the place of the deleted
    // one.
    EXPECT_EQ(mine->RecordCount(), 3);
    EXPECT_EQ(mine->RecNo(), 3);
    EXPECT_EQ(mine->FieldByName("FIO")->AsString(), "Новиков Олег") << "the next row, as on a delete";
    mine->First();
    EXPECT_EQ(mine->FieldByName("FIO")->AsString(), "Иванов Иван Иванович");
}

TEST_F(Clerks, TwoProgramsEditingTheSameRowStoreOneAndRefuseTheOther) {
    ChildProcess a = Clerk({"update", "Sotrudniki", "1", "Telefon", "111-11-11"});
    ChildProcess b = Clerk({"update", "Sotrudniki", "1", "Telefon", "222-22-22"});
    // Both must be ready before either gets "go". Otherwise one program could open the table after
    // the other had posted, read the new value, and store its own without any conflict.
    ASSERT_EQ(a.ReadLine(), "ready");
    ASSERT_EQ(b.ReadLine(), "ready");
    a.WriteLine("go");
    b.WriteLine("go");
    const std::string first = a.ReadLine().value_or("(nothing)");
    const std::string second = b.ReadLine().value_or("(nothing)");
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    const bool aStored = first == "stored";
    // Exactly one may be stored: two "stored" answers compare true with true and fail, and so do
    // two refusals. Which program wins is left open, so the checks below follow the winner.
    EXPECT_NE(aStored, second == "stored") << first << " / " << second;
    const std::string refused = aStored ? second : first;
    // rfind with position 0 matches only at the start of the line, where the program prints the
    // kind as a number.
    EXPECT_EQ(refused.rfind("refused " + std::to_string(static_cast<int>(Kind::RowChanged)), 0), 0u) << refused;
    EXPECT_EQ(Stored("SELECT \"Telefon\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 1"), aStored ? "111-11-11" : "222-22-22");
}

TEST_F(Clerks, TwoProgramsInsertingAtOnceStoreEveryRow) {
    ChildProcess a = Clerk({"insert-log", "60", "1"});
    ChildProcess b = Clerk({"insert-log", "60", "2"});
    ASSERT_EQ(a.ReadLine(), "ready");
    ASSERT_EQ(b.ReadLine(), "ready");
    a.WriteLine("go");
    b.WriteLine("go");
    EXPECT_EQ(a.ReadLine(), "stored 60");
    EXPECT_EQ(b.ReadLine(), "stored 60");
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    // Each program writes minutes 08:00 to 08:59 of 1 June under its own ID_S, so all 120 pairs
    // differ. The date bound leaves out the register's initial rows, which are from March.
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Kontrol\" WHERE \"Date_take\" >= '2026-06-01'"), "120");
    // A row stored twice could hide a lost one in the plain count; it would lower this one.
    EXPECT_EQ(Stored("SELECT count(DISTINCT (\"ID_S\", \"Date_take\")) FROM \"Kontrol\" WHERE \"Date_take\" >= "
                     "'2026-06-01'"),
              "120");
}

// A commit that takes longer than the program waits: the answer is lost, the server goes on.
class ClerksInDoubt : public Clerks {};

TEST_F(ClerksInDoubt, APostWhoseAnswerWasLostIsNeverStoredTwice) {
    // The insert of a row of ID_S 3 lifts the server's own statement time limit for the rest of
    // its transaction, so that only the program's wait ends the commit's answer; its commit sleeps
    // past that wait, then stores the row or refuses it.
    const std::string slowLink = arsenal::test::WriteLink(dir_, Server().SocketUri(db_, "clerk"), "slow.mdb");
    for (const bool commits : {true, false}) {
        SCOPED_TRACE(commits ? "the commit went through" : "the commit failed");
        // The constraint trigger is deferred, so the INSERT returns at once and the sleep falls
        // within the COMMIT. In the second pass the exception after the sleep rolls the row back.
        Server().Exec(std::string("CREATE OR REPLACE FUNCTION slow_commit() RETURNS trigger AS $$ BEGIN") +
                          " IF NEW.\"ID_S\" = 3 THEN PERFORM pg_sleep(11);" +
                          (commits ? "" : " RAISE EXCEPTION 'refused';") +
                          " END IF; RETURN NULL; END $$ LANGUAGE plpgsql;"
                          "CREATE OR REPLACE FUNCTION no_time_limit() RETURNS trigger AS $$ BEGIN"
                          " IF NEW.\"ID_S\" = 3 THEN PERFORM set_config('statement_timeout', '0', true); END IF;"
                          " RETURN NEW; END $$ LANGUAGE plpgsql;"
                          "DROP TRIGGER IF EXISTS slow ON \"Kontrol\";"
                          "DROP TRIGGER IF EXISTS unlimited ON \"Kontrol\";"
                          "CREATE TRIGGER unlimited BEFORE INSERT ON \"Kontrol\""
                          " FOR EACH ROW EXECUTE FUNCTION no_time_limit();"
                          "CREATE CONSTRAINT TRIGGER slow AFTER INSERT ON \"Kontrol\" DEFERRABLE INITIALLY DEFERRED"
                          " FOR EACH ROW EXECUTE FUNCTION slow_commit()",
                      db_);
        auto log = Table("Kontrol", slowLink);
        log->Insert();
        log->FieldByName("ID_S")->SetAsString("3");
        log->FieldByName("ID_G")->SetAsString("3");
        log->FieldByName("Date_take")->SetAsString(commits ? "07.07.2026 07:07" : "08.08.2026 08:08");
        const auto lost = ErrorOf([&] { log->Post(); });
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->GetKind(), Kind::Connection);
        EXPECT_NE(std::string(lost->what()).find("не запишет её дважды"), std::string::npos) << lost->what();
        // The dataset stays in insert with the typed values, which lets the same row be posted
        // again below without retyping.
        EXPECT_EQ(log->State(), dsInsert);
        // Wait until the server has finished with the commit, then drop the slowness and post again.
        const std::string mine =
            "SELECT count(*) FROM \"Kontrol\" WHERE \"ID_S\" = 3 AND \"Date_take\" >= '2026-07-01'";
        // Polls for at most 50 pauses of 100 ms, ending as soon as no session is sleeping. The
        // commit's outcome has to be settled before the second post, and dropping a trigger needs
        // a lock that the open transaction would hold up.
        for (int i = 0; i < 50 && Stored("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'") != "0";
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Server().Exec("DROP TRIGGER slow ON \"Kontrol\"; DROP TRIGGER unlimited ON \"Kontrol\"", db_);
        // In the first pass the row is already on the server and this post must not add another;
        // in the second nothing was kept and it must insert. Both end with a count of 1.
        log->Post();
        EXPECT_EQ(log->State(), dsBrowse);
        EXPECT_EQ(Stored(mine), "1");
        // Without this the first pass's July row would also be counted in the second, giving 2.
        Server().Exec("DELETE FROM \"Kontrol\" WHERE \"ID_S\" = 3", db_);
    }
}

} // namespace
