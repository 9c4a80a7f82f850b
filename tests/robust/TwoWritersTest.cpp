// Two programs on one file: while the other holds a write transaction, a post waits, then says
// that another program holds the file and keeps the row in editing; retried, it is stored. A
// dataset that only browses never keeps the other program from writing.

#include "Registers.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace arsenal::test {
namespace {

const char* const kBusy = "занят другой программой";

class TwoWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = MakeRegister(dir_, "shared.sqlite", RegisterRows::Demo);
        table_.SetConnectionString(arsenal::data::BuildConnectionString(file_));
        table_.SetTableName("Sotrudniki");
        table_.Open();
    }

    std::string Fio(const std::string& id) {
        Connection c(file_);
        auto rows = c.Rows("SELECT FIO FROM Sotrudniki WHERE ID_S = " + id);
        return rows.empty() ? "<absent>" : rows[0][0];
    }

    TempDir dir_;
    std::string file_;
    TADOTable table_;
};

struct Change {
    const char* name;
    std::function<void(TADOTable&)> begin; // starts editing the row
    TDataSetState state;
};

TEST_F(TwoWritersTest, PostWhileAnotherProgramWritesFailsClearlyKeepsTheRowAndSucceedsWhenRetried) {
    const Change changes[] = {
        {"insert", [](TADOTable& t) { t.Insert(); }, dsInsert},
        {"edit", [](TADOTable& t) { t.Edit(); }, dsEdit},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        table_.First();
        change.begin(table_);
        table_.FieldByName("FIO")->SetAsString(std::string("Ждущий ") + change.name);

        Connection other(file_);
        other.Exec("BEGIN IMMEDIATE");
        other.Exec(std::string("INSERT INTO Sotrudniki (FIO) VALUES ('Чужой ") + change.name + "')");
        try {
            table_.Post();
            FAIL() << "the post went through a write lock held by another program";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(kBusy), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(file_), std::string::npos) << e.what();
        }
        EXPECT_EQ(table_.State(), change.state);
        EXPECT_TRUE(table_.Modified());
        EXPECT_EQ(table_.FieldByName("FIO")->AsString(), std::string("Ждущий ") + change.name);

        other.Exec("COMMIT");
        table_.Post();
        EXPECT_EQ(table_.State(), dsBrowse);
        std::string id = table_.FieldByName("ID_S")->AsString();
        EXPECT_EQ(Fio(id), std::string("Ждущий ") + change.name);
        Connection check(file_);
        EXPECT_EQ(check.One(std::string("SELECT count(*) FROM Sotrudniki WHERE FIO = 'Чужой ") + change.name + "'"),
                  "1");
    }
}

TEST_F(TwoWritersTest, PostWaitsForAWriterThatFinishesWithinTheWait) {
    Connection other(file_);
    other.Exec("BEGIN IMMEDIATE");
    other.Exec("INSERT INTO Sotrudniki (FIO) VALUES ('Быстрый')");
    table_.Insert();
    table_.FieldByName("FIO")->SetAsString("Терпеливый");
    // The other program commits well within the wait; the post must be stored, not refused.
    auto done = std::async(std::launch::async, [&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.Exec("COMMIT");
    });
    table_.Post();
    done.get();
    EXPECT_EQ(table_.State(), dsBrowse);
    EXPECT_EQ(Fio(table_.FieldByName("ID_S")->AsString()), "Терпеливый");
}

TEST_F(TwoWritersTest, BrowsingDatasetsNeverBlockAnotherProgramsCommit) {
    // The table stands in the middle of its rows and a query holds a result, both idle.
    table_.First();
    table_.MoveBy(2);
    TADODataSet query;
    query.SetConnectionString(arsenal::data::BuildConnectionString(file_));
    query.SetCommandText("SELECT * FROM Kontrol");
    query.Open();
    query.MoveBy(3);

    Connection other(file_, 0); // no waiting: a lock left behind fails at once
    other.Exec("BEGIN IMMEDIATE");
    other.Exec("UPDATE Sotrudniki SET Telefon = 'изменён' WHERE ID_S = 1");
    other.Exec("DELETE FROM Kontrol WHERE rowid = (SELECT max(rowid) FROM Kontrol)");
    EXPECT_NO_THROW(other.Exec("COMMIT"));
}

TEST_F(TwoWritersTest, OpeningWhileAnotherProgramHoldsTheFileExclusivelyFailsClearlyThenWorks) {
    table_.Close();
    Connection other(file_);
    other.Exec("BEGIN EXCLUSIVE");
    other.Exec("UPDATE Sotrudniki SET Telefon = '1' WHERE ID_S = 1");
    try {
        table_.Open();
        FAIL() << "opened a file that another program holds exclusively";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find(kBusy), std::string::npos) << e.what();
    }
    EXPECT_FALSE(table_.Active());
    other.Exec("COMMIT");
    table_.Open();
    EXPECT_GT(table_.RecordCount(), 0);
}

} // namespace
} // namespace arsenal::test
