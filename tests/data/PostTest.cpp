// Posts on a long log in a file: each insert, update and delete keeps the count and the row's
// place by what it did, reading a few pages of the file, not the table; another program's rows
// show at the post that meets them or at a refresh, as they are.

#include "PageReads.h"
#include "PostCases.h"
#include "TestFiles.h"

#include "data/sqlite/PeriodOfUse.h"

#include <gtest/gtest.h>

using namespace arsenal::test;

namespace {

std::string MakeLog(const TempDir& dir) {
    const std::string file = dir.Path("log.mdb");
    std::string indexes;
    for (const auto& index : arsenal::data::sqlite::PeriodIndexes("Kontrol", "Date_take", "Date_put")) {
        indexes += index.sql + ";\n";
    }
    ExecSql(file,
            "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
            "CREATE INDEX Kontrol_ID_S ON Kontrol (ID_S);"
            "CREATE INDEX Kontrol_ID_G ON Kontrol (ID_G);" +
                indexes + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kLogRows) +
                ") INSERT INTO Kontrol SELECT 1 + i % 3, 1 + i % 3, datetime('2024-01-01', '+' || i || ' minutes'),"
                " datetime('2024-01-01', '+' || (i + 30) || ' minutes') FROM n;"
                "DELETE FROM Kontrol WHERE rowid % 97 = 0;"
                "CREATE TABLE Elsewhere (n INTEGER); INSERT INTO Elsewhere VALUES (0);");
    return file;
}

class PostTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = MakeLog(dir_);
        other_ = std::make_unique<Connection>(file_);
        log_.reg = file_;
        log_.key = "rowid";
        log_.exec = [this](const std::string& sql) { other_->Exec(sql); };
        log_.one = [this](const std::string& sql) { return std::stoll(other_->One(sql)); };
        log_.work = [this] { return reads_.Count(); };
        // Another program's write: the program's connections read again what they held.
        log_.settle = [this] { other_->Exec("UPDATE Elsewhere SET n = n + 1"); };
        log_.postWork = 60; // pages of 4 KB, of some 2000 the log and its indexes take
    }

    PageReads reads_;
    TempDir dir_;
    std::string file_;
    std::unique_ptr<Connection> other_;
    LogRegister log_;
};

} // namespace

TEST_F(PostTest, PostsKeepTheirPlaceAndCountReadingAFewPages) {
    PostsKeepTheirPlaceAndCount(log_);
}

TEST_F(PostTest, AnotherProgramsRowsShowAsTheyAre) {
    AnotherClerksRowsShowAsTheyAre(log_,
                                   "INSERT INTO Kontrol (ID_S, ID_G, Date_take) VALUES (1, 1, '2031-01-01 08:00:00')");
}

TEST_F(PostTest, PostedRowsStayShownAfterAnUnseenChange) {
    PostedRowsStayShownAfterAnUnseenChange(log_);
}

// Paging up and down from the middle of the log sorted by a date some uses lack (still out): each
// step on from a chunk of keys read already is a range of the date's index, reading about the pages
// of the rows it shows, not every row past them.
TEST_F(PostTest, PagingThroughASortByADateReadsAFewPages) {
    log_.exec("UPDATE Kontrol SET Date_put = NULL WHERE rowid % 10 = 0");
    for (const char* order : {"Date_put", "Date_put DESC"}) {
        for (int step : {-40, 40}) {
            SCOPED_TRACE(std::string(order) + (step < 0 ? ", up" : ", down"));
            std::unique_ptr<TADOTable> t = OpenLog(log_, {order, order, false});
            t->SetRecNo(t->RecordCount() / 2);
            const std::string middle = Taken(*t);
            log_.settle();
            const std::int64_t before = log_.work();
            for (int i = 0; i < 25; ++i) {
                t->MoveBy(step);
                Taken(*t);
            }
            EXPECT_LE(log_.work() - before, 60);
            EXPECT_EQ(t->RecNo(), t->RecordCount() / 2 + 25 * step);
            EXPECT_NE(Taken(*t), middle);
        }
    }
}
