// A post whose connection is cut at each of its steps, on an insert and on an update: before the
// server has the statement, with its answer lost, and right after the answer. Whatever the step,
// a clerk who posts until told the row is stored finds it stored once, never hears that another
// user changed the row the clerk changed, and a post whose commit answer was lost stays in doubt
// until the server has said whether the row is there, however many posts fail meanwhile.

#include "CuttingProxy.h"
#include "ErrorOf.h"
#include "PgServer.h"
#include "ServerRegister.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using arsenal::test::CuttingProxy;
using arsenal::test::ErrorOf;
using arsenal::test::PgClient;
using arsenal::test::PgServer;
using arsenal::test::TempDir;
using Cut = CuttingProxy::Cut;
using Kind = EDatabaseError::Kind;

namespace {

const char* CutName(Cut cut) {
    switch (cut) {
    case Cut::Before:
        return "before the server has it";
    case Cut::AnswerLost:
        return "its answer lost";
    case Cut::After:
        return "right after its answer";
    }
    return "";
}

class PostFaults : public ::testing::Test {
protected:
    enum class Post { Insert, Update };

    void SetUp() override {
        db_ = arsenal::test::MakeServerRegister(Server());
        // A gap in the log's keys, so that the position of a new row is looked up, not computed.
        Other().Exec("INSERT INTO \"Kontrol\" (\"ID_S\", \"ID_G\", \"Date_take\") VALUES (3, 3, '2026-01-01'),"
                     " (1, 1, '2026-01-02');"
                     "DELETE FROM \"Kontrol\" WHERE \"ID_S\" = 3");
        proxy_ = std::make_unique<CuttingProxy>(Server().SocketDir(), Server().Port());
        link_ = arsenal::test::WriteLink(dir_, proxy_->Uri(db_, "clerk"));
    }
    void TearDown() override { arsenal::data::pg::LinkState::CloseAll(); }

    static PgServer& Server() { return PgServer::Shared(); }
    PgClient Other() { return PgClient(Server().AdminConnInfo(db_)); }
    std::string Stored(const std::string& sql) { return Other().One(sql); }

    std::unique_ptr<TADOTable> Open(Post post) {
        auto t = std::make_unique<TADOTable>();
        t->SetConnectionString(arsenal::data::BuildConnectionString(link_));
        t->SetTableName(post == Post::Insert ? "Kontrol" : "Sotrudniki");
        t->Open();
        return t;
    }
    // Begins the post of a row marked `n`: a new log row taken at that minute, or employee 2's
    // name; what the row shows afterwards is `Typed(post, n)`. The clerk sees the end of the log
    // first, as after each post below: which rows the table holds decides what a post reads.
    static void Type(TADOTable& t, Post post, int n) {
        if (post == Post::Insert) {
            t.Last();
            TypedField(t, post)->AsString();
            t.Insert();
            t.FieldByName("ID_S")->SetAsString("1");
            t.FieldByName("ID_G")->SetAsString("1");
            t.FieldByName("Date_take")->SetAsString(Typed(post, n));
        } else {
            t.SetRecNo(2);
            t.Edit();
            t.FieldByName("FIO")->SetAsString(Typed(post, n));
        }
    }
    static std::string Typed(Post post, int n) {
        return post == Post::Insert ? "05.05.2026 " + HourMinute(n) + ":00" : "Петрова-" + TwoDigits(n);
    }
    static std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    // The row marked `n` is taken at this time of the day: 10:00 for 0, one minute later for each.
    static std::string HourMinute(int n) { return TwoDigits(10 + n / 60) + ":" + TwoDigits(n % 60); }
    static TField* TypedField(TADOTable& t, Post post) {
        return t.FieldByName(post == Post::Insert ? "Date_take" : "FIO");
    }
    // How many stored rows hold the row marked `n`, and how many rows the table has.
    std::string Holding(Post post, int n) {
        if (post == Post::Insert) {
            return Stored("SELECT count(*) FROM \"Kontrol\" WHERE \"Date_take\" = '2026-05-05 " + HourMinute(n) +
                          ":00'");
        }
        return Stored("SELECT count(*) FROM \"Sotrudniki\" WHERE \"ID_S\" = 2 AND \"FIO\" = '" + Typed(post, n) + "'");
    }
    // Which occurrence of its text the step is, among the statements of the post: the cut waits
    // for that one.
    static int Occurrence(const std::vector<std::string>& steps, size_t step) {
        return static_cast<int>(std::count(steps.begin(), steps.begin() + static_cast<long>(step) + 1, steps[step]));
    }
    std::string RowCount(Post post) {
        return Stored(std::string("SELECT count(*) FROM ") + (post == Post::Insert ? "\"Kontrol\"" : "\"Sotrudniki\""));
    }
    // Posts as a clerk does after a failure: again, with the row as typed, until it is stored.
    // Every failure on the way is the connection's, and the row stays as typed.
    void PostUntilStored(TADOTable& t, Post post, int n) {
        for (int attempt = 0;; ++attempt) {
            const auto failed = ErrorOf([&] { t.Post(); });
            if (!failed) {
                return;
            }
            EXPECT_EQ(failed->GetKind(), Kind::Connection) << failed->what();
            EXPECT_EQ(t.State(), post == Post::Insert ? dsInsert : dsEdit);
            EXPECT_EQ(TypedField(t, post)->AsString(), Typed(post, n));
            ASSERT_LT(attempt, 3) << "still not stored: " << failed->what();
        }
    }

    TempDir dir_;
    std::string db_;
    std::string link_;
    std::unique_ptr<CuttingProxy> proxy_;
};

// A post's write waits for the server twice: for its statement, sent with the transaction's
// start, and for the commit. Every exchange more is a wait more for each clerk at once, and behind
// a pooler holds one of its few server connections longer.
TEST_F(PostFaults, APostWritesInTwoExchanges) {
    for (const Post post : {Post::Insert, Post::Update}) {
        SCOPED_TRACE(post == Post::Insert ? "insert" : "update");
        auto t = Open(post);
        Type(*t, post, 0);
        proxy_->TakeStatements();
        t->Post();
        const std::vector<std::string> steps = proxy_->TakeStatements();
        const auto commit = std::find(steps.begin(), steps.end(), "COMMIT");
        ASSERT_NE(commit, steps.end());
        ASSERT_EQ(commit - steps.begin(), 1) << "before the commit: " << steps.front();
        EXPECT_EQ(steps.front().rfind(post == Post::Insert ? "INSERT" : "UPDATE", 0), 0u) << steps.front();
    }
}

// An edit of a field the filter does not test and the order does not use leaves the row where it
// was, among the same rows: after the commit the server is asked only for the rows the grid shows.
TEST_F(PostFaults, AnEditThatMovesNoRowSeeksNone) {
    auto t = Open(Post::Update);
    t->SetFilterConditions({TFilterCondition::Containing("Telefon", "+7")});
    t->SetFiltered(true);
    ASSERT_EQ(t->RecordCount(), 2);
    Type(*t, Post::Update, 0);
    proxy_->TakeStatements();
    t->Post();
    const std::vector<std::string> steps = proxy_->TakeStatements();
    const auto commit = std::find(steps.begin(), steps.end(), "COMMIT");
    ASSERT_NE(commit, steps.end());
    std::string asked;
    for (auto step = commit + 1; step != steps.end(); ++step) {
        asked += "\n" + *step;
    }
    ASSERT_EQ(steps.end() - commit, 2) << "after the commit:" << asked;
    EXPECT_NE(asked.find("= ANY"), std::string::npos) << asked;
    EXPECT_EQ(t->FieldByName("FIO")->AsString(), Typed(Post::Update, 0));
    EXPECT_EQ(t->RecNo(), 2);
}

TEST_F(PostFaults, ACutAtAnyStepOfAPostStoresTheRowOnce) {
    for (const Post post : {Post::Insert, Post::Update}) {
        SCOPED_TRACE(post == Post::Insert ? "insert" : "update");
        // The statements one post runs, each a step to cut at.
        auto t = Open(post);
        Type(*t, post, 0);
        proxy_->TakeStatements();
        t->Post();
        const std::vector<std::string> steps = proxy_->TakeStatements();
        ASSERT_FALSE(steps.empty());
        const std::string rows = RowCount(post);
        int n = 0;
        for (size_t step = 0; step < steps.size(); ++step) {
            const int nth = Occurrence(steps, step);
            for (const Cut cut : {Cut::Before, Cut::AnswerLost, Cut::After}) {
                ++n;
                SCOPED_TRACE("step " + std::to_string(step + 1) + " \"" + steps[step] + "\", " + CutName(cut));
                Type(*t, post, n);
                proxy_->CutAt(steps[step], cut, nth);
                PostUntilStored(*t, post, n);
                EXPECT_TRUE(proxy_->HasCut());
                EXPECT_EQ(t->State(), dsBrowse);
                EXPECT_EQ(Holding(post, n), "1");
                if (post == Post::Insert) {
                    EXPECT_EQ(RowCount(post), std::to_string(std::stoi(rows) + n));
                } else {
                    EXPECT_EQ(RowCount(post), rows);
                }
                // The table shows the row as stored; a cut right after the post's last statement is
                // met by the refresh, the one after it connects again.
                if (const auto gone = ErrorOf([&] { t->Refresh(); })) {
                    EXPECT_EQ(gone->GetKind(), Kind::Connection) << gone->what();
                    t->Refresh();
                }
                if (post == Post::Update) {
                    t->SetRecNo(2);
                } else {
                    t->Last();
                }
                EXPECT_EQ(TypedField(*t, post)->AsString(), Typed(post, n));
            }
        }
    }
}

// The answer to the commit is lost and the server stays out of reach for a few posts: none of
// them forgets that the row may be stored; the post once it is back stores it once, with what the
// clerk typed last.
TEST_F(PostFaults, TheDoubtAboutAPostLastsUntilTheServerHasAnswered) {
    struct Case {
        Post post;
        const char* lost; // the statement whose answer is lost
        bool retyped;     // the clerk changes the row before posting again
    };
    const Case cases[] = {
        {Post::Insert, "COMMIT", false},
        {Post::Insert, "COMMIT", true},
        {Post::Update, "COMMIT", false},
        {Post::Update, "COMMIT", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.post == Post::Insert ? "insert" : "update") + (c.retyped ? ", typed again" : ""));
        auto t = Open(c.post);
        const std::string rows = RowCount(c.post);
        const int first = ++n;
        Type(*t, c.post, first);
        proxy_->CutAt(c.lost, Cut::AnswerLost);
        const auto lost = ErrorOf([&] { t->Post(); });
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->GetKind(), Kind::Connection);
        ASSERT_EQ(Holding(c.post, first), "1") << "the server has it, the clerk does not know";

        proxy_->SetRefusing(true);
        for (int i = 0; i < 2; ++i) {
            const auto unreachable = ErrorOf([&] { t->Post(); });
            ASSERT_TRUE(unreachable);
            EXPECT_EQ(unreachable->GetKind(), Kind::Connection) << unreachable->what();
        }
        proxy_->SetRefusing(false);
        int last = first;
        if (c.retyped) {
            last = ++n;
            TypedField(*t, c.post)->SetAsString(Typed(c.post, last));
        }
        PostUntilStored(*t, c.post, last);
        EXPECT_EQ(t->State(), dsBrowse);
        EXPECT_EQ(Holding(c.post, last), "1");
        if (c.retyped) {
            EXPECT_EQ(Holding(c.post, first), "0") << "one row, with what was typed last";
        }
        EXPECT_EQ(RowCount(c.post), c.post == Post::Insert ? std::to_string(std::stoi(rows) + 1) : rows);
    }
}

} // namespace

namespace {

// An update whose commit is in doubt is taken for stored only when its own transaction stored it:
// another clerk who wrote the same value meanwhile does not make it so (the clerk hears of the
// other's change), and another clerk's change to another field since does not undo it.
TEST_F(PostFaults, AnUpdateInDoubtIsTakenForStoredOnlyWhenItsOwnCommitted) {
    auto t = Open(Post::Update);
    Type(*t, Post::Update, 0);
    proxy_->TakeStatements();
    t->Post();
    // Where the update commits: its COMMIT, or the UPDATE itself when it commits alone.
    const std::vector<std::string> steps = proxy_->TakeStatements();
    auto commit = std::find(steps.begin(), steps.end(), "COMMIT");
    if (commit == steps.end()) {
        commit =
            std::find_if(steps.begin(), steps.end(), [](const std::string& s) { return s.rfind("UPDATE", 0) == 0; });
    }
    ASSERT_NE(commit, steps.end());
    const std::string other = "UPDATE \"Sotrudniki\" SET ";
    const struct {
        const char* name;
        Cut cut;
        std::string meanwhile; // what another clerk writes before the clerk posts again
        bool stored;           // the clerk's post counts as stored
    } cases[] = {
        {"not committed, the same value written by another", Cut::Before,
         other + "\"FIO\" = 'Петрова-01' WHERE \"ID_S\" = 2", false},
        {"committed, another field changed since", Cut::AnswerLost,
         other + "\"Telefon\" = '+7 (912) 777-77-77' WHERE \"ID_S\" = 2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Type(*t, Post::Update, 1);
        proxy_->CutAt(*commit, c.cut);
        const auto lost = ErrorOf([&] { t->Post(); });
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->GetKind(), Kind::Connection);
        ASSERT_TRUE(proxy_->HasCut());
        Other().Exec(c.meanwhile);
        const auto again = ErrorOf([&] { t->Post(); });
        if (c.stored) {
            EXPECT_FALSE(again) << again->what();
            EXPECT_EQ(Stored("SELECT \"FIO\" || ' ' || \"Telefon\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 2"),
                      "Петрова-01 +7 (912) 777-77-77");
        } else {
            ASSERT_TRUE(again) << "taken for stored: another clerk's write was counted as the clerk's";
            EXPECT_EQ(again->GetKind(), Kind::RowChanged) << again->what();
            t->Cancel();
        }
        // Back as it was for the next case.
        Other().Exec(other + "\"FIO\" = 'Петрова-00' WHERE \"ID_S\" = 2");
        t->Refresh();
    }
}

} // namespace

namespace {

// A delete cut at each of its steps: deleted again until it is done, the row is gone and no other
// row with it, and the clerk never hears that someone else changed the row.
TEST_F(PostFaults, ACutAtAnyStepOfADeleteDeletesTheRowOnly) {
    auto t = Open(Post::Insert);
    const auto addRows = [&] {
        Other().Exec("INSERT INTO \"Kontrol\" (\"ID_S\", \"ID_G\", \"Date_take\") SELECT 1, 1, '2027-01-01'::timestamp"
                     " + n * interval '1 minute' FROM generate_series(1, 3) n");
        t->Refresh();
    };
    addRows();
    t->Last();
    proxy_->TakeStatements();
    t->Delete();
    const std::vector<std::string> steps = proxy_->TakeStatements();
    ASSERT_FALSE(steps.empty());
    for (size_t step = 0; step < steps.size(); ++step) {
        const int nth = Occurrence(steps, step);
        for (const Cut cut : {Cut::Before, Cut::AnswerLost, Cut::After}) {
            SCOPED_TRACE("step " + std::to_string(step + 1) + " \"" + steps[step] + "\", " + CutName(cut));
            addRows();
            t->Last();
            const std::string doomed = t->FieldByName("Date_take")->AsString();
            const std::string rows = RowCount(Post::Insert);
            proxy_->CutAt(steps[step], cut, nth);
            for (int attempt = 0;; ++attempt) {
                const auto failed = ErrorOf([&] { t->Delete(); });
                if (!failed) {
                    break;
                }
                EXPECT_EQ(failed->GetKind(), Kind::Connection) << failed->what();
                ASSERT_LT(attempt, 3) << "still not deleted: " << failed->what();
                // The clerk sees the row still there and deletes it again.
                ASSERT_EQ(t->FieldByName("Date_take")->AsString(), doomed);
            }
            EXPECT_TRUE(proxy_->HasCut());
            EXPECT_EQ(RowCount(Post::Insert), std::to_string(std::stoi(rows) - 1));
            EXPECT_EQ(
                Stored("SELECT count(*) FROM \"Kontrol\" WHERE to_char(\"Date_take\", 'DD.MM.YYYY HH24:MI:SS') = '" +
                       doomed + "'"),
                "0");
        }
    }
}

// The post that follows a lost commit answer, cut at each of its own steps: the row is still
// stored once, with what was typed last.
TEST_F(PostFaults, ACutAtAnyStepOfTheRepostAfterADoubtStoresTheRowOnce) {
    int n = 20;
    for (const Post post : {Post::Insert, Post::Update}) {
        for (const Cut first : {Cut::Before, Cut::AnswerLost}) {
            for (const bool retyped : {false, true}) {
                SCOPED_TRACE(std::string(post == Post::Insert ? "insert" : "update") +
                             (first == Cut::Before ? ", commit never ran" : ", commit ran") +
                             (retyped ? ", typed again" : ""));
                auto t = Open(post);
                const auto doubt = [&](int typed) {
                    Type(*t, post, typed);
                    proxy_->CutAt("COMMIT", first);
                    const auto lost = ErrorOf([&] { t->Post(); });
                    ASSERT_TRUE(lost);
                    ASSERT_EQ(lost->GetKind(), Kind::Connection) << lost->what();
                    if (retyped) {
                        TypedField(*t, post)->SetAsString(Typed(post, typed + 1));
                    }
                };
                ++n;
                doubt(n);
                proxy_->TakeStatements();
                PostUntilStored(*t, post, retyped ? n + 1 : n);
                const std::vector<std::string> steps = proxy_->TakeStatements();
                n += 1;
                for (size_t step = 0; step < steps.size(); ++step) {
                    const int nth = Occurrence(steps, step);
                    for (const Cut cut : {Cut::Before, Cut::AnswerLost, Cut::After}) {
                        SCOPED_TRACE("step " + std::to_string(step + 1) + " \"" + steps[step] + "\", " + CutName(cut));
                        const std::string rows = RowCount(post);
                        ++n;
                        doubt(n);
                        const int last = retyped ? n + 1 : n;
                        ++n;
                        proxy_->CutAt(steps[step], cut, nth);
                        PostUntilStored(*t, post, last);
                        EXPECT_EQ(t->State(), dsBrowse);
                        EXPECT_EQ(Holding(post, last), "1");
                        if (retyped) {
                            EXPECT_EQ(Holding(post, last - 1), "0");
                        }
                        EXPECT_EQ(RowCount(post), post == Post::Insert ? std::to_string(std::stoi(rows) + 1) : rows);
                        if (const auto gone = ErrorOf([&] { t->Refresh(); })) {
                            t->Refresh();
                        }
                    }
                }
            }
        }
    }
}

// A post refused because another clerk changed the same field, then posted again by the clerk
// and cut at each step: the typed value is stored once, over the other clerk's.
TEST_F(PostFaults, ACutAtAnyStepOfThePostAfterARefusalStoresTheTypedValue) {
    auto t = Open(Post::Update);
    const auto refused = [&](int typed) {
        Type(*t, Post::Update, typed);
        Other().Exec("UPDATE \"Sotrudniki\" SET \"FIO\" = 'Другой-" + std::to_string(typed) + "' WHERE \"ID_S\" = 2");
        const auto e = ErrorOf([&] { t->Post(); });
        ASSERT_TRUE(e);
        ASSERT_EQ(e->GetKind(), Kind::RowChanged) << e->what();
        ASSERT_EQ(TypedField(*t, Post::Update)->AsString(), Typed(Post::Update, typed));
    };
    int n = 60;
    refused(n);
    proxy_->TakeStatements();
    t->Post();
    const std::vector<std::string> steps = proxy_->TakeStatements();
    for (size_t step = 0; step < steps.size(); ++step) {
        const int nth = Occurrence(steps, step);
        for (const Cut cut : {Cut::Before, Cut::AnswerLost, Cut::After}) {
            SCOPED_TRACE("step " + std::to_string(step + 1) + " \"" + steps[step] + "\", " + CutName(cut));
            ++n;
            refused(n);
            proxy_->CutAt(steps[step], cut, nth);
            PostUntilStored(*t, Post::Update, n);
            EXPECT_EQ(Holding(Post::Update, n), "1");
            if (const auto gone = ErrorOf([&] { t->Refresh(); })) {
                t->Refresh();
            }
        }
    }
}

// An insert with a key the clerk typed, whose commit never reached the server; meanwhile another
// clerk stores a row under that key. Posted again, the clerk's row is not taken for stored.
TEST_F(PostFaults, AnInsertInDoubtIsNotTakenForStoredFromAnotherRowWithItsKey) {
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(arsenal::data::BuildConnectionString(link_));
    t->SetTableName("Sotrudniki");
    t->Open();
    t->Insert();
    t->FieldByName("ID_S")->SetAsString("50");
    t->FieldByName("FIO")->SetAsString("Клерков Клерк");
    proxy_->CutAt("COMMIT", Cut::Before);
    const auto lost = ErrorOf([&] { t->Post(); });
    ASSERT_TRUE(lost);
    ASSERT_EQ(lost->GetKind(), Kind::Connection);
    ASSERT_EQ(Stored("SELECT count(*) FROM \"Sotrudniki\" WHERE \"ID_S\" = 50"), "0");
    Other().Exec("INSERT INTO \"Sotrudniki\" (\"ID_S\", \"FIO\") VALUES (50, 'Другой Сотрудник')");
    const auto again = ErrorOf([&] { t->Post(); });
    ASSERT_TRUE(again) << "told stored, but the row under its key is another clerk's";
    EXPECT_EQ(again->GetKind(), Kind::Constraint) << again->what();
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(Stored("SELECT \"FIO\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 50"), "Другой Сотрудник");
}

} // namespace
