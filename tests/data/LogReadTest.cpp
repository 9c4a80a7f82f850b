// Reading a long table in a file, as a scroll to its end does: each page of rows is read in one
// statement, so the file's shared lock is taken about once a page (and once a chunk of keys), not
// once a row, and let go between pages.

#include "PageReads.h"
#include "TestFiles.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/KeysetCursor.h"

#include <gtest/gtest.h>

using namespace arsenal::test;

TEST(LogRead, EveryRowReadTakesTheFilesLockOnceAPage) {
    PageReads reads;
    TempDir dir;
    const std::string file = dir.Path("log.mdb");
    constexpr int kRows = 3000;
    // Every seventh key gone: the keys are fetched in chunks, not computed.
    ExecSql(file, "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(kRows) +
                      ") INSERT INTO Kontrol SELECT i, i, datetime('2024-01-01', '+' || i || ' minutes'), NULL FROM n;"
                      "DELETE FROM Kontrol WHERE rowid % 7 = 0;");
    TADOTable t;
    t.SetConnectionString(arsenal::data::BuildConnectionString(file));
    t.SetTableName("Kontrol");
    t.Open();
    reads.Reset();
    std::int64_t rows = 0;
    std::int64_t sum = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        sum += std::stoll(t.FieldByName("ID_S")->AsString());
        ++rows;
    }
    EXPECT_EQ(rows, kRows - kRows / 7);
    EXPECT_EQ(std::to_string(sum), QueryOne(file, "SELECT sum(ID_S) FROM Kontrol"));
    const std::int64_t pages =
        (rows + arsenal::data::KeysetCursor::kPageSize - 1) / arsenal::data::KeysetCursor::kPageSize;
    const std::int64_t chunks =
        (rows + arsenal::data::KeysetCursor::kChunkSize - 1) / arsenal::data::KeysetCursor::kChunkSize;
    EXPECT_LE(reads.SharedLocks(), pages + chunks + 2);

    // Between pages the file is free: another program writes at once.
    Connection other(file, 0);
    other.Exec("BEGIN IMMEDIATE; UPDATE Kontrol SET ID_G = 0 WHERE rowid = 1; COMMIT");
}
