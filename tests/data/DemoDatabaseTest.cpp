// The demo database that mkdemo writes: the three tables, believable rows, sound periods.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace arsenal::test;

namespace {

// The arguments go to the shell as they are, so callers quote paths themselves and may add a
// redirection. The result is the raw wait status, not the exit code: on Linux an exit with 1 comes
// back as 256. Compare it only with 0.
int RunMkdemo(const std::string& args) {
    return std::system((std::string(ARSENAL_MKDEMO) + " " + args).c_str());
}

} // namespace

TEST(DemoDatabase, HoldsTheRegisterWithSoundData) {
    TempDir dir;
    std::string file = dir.Path("chop.mdb");
    ASSERT_EQ(RunMkdemo("'" + file + "'"), 0);
    struct Check {
        const char* sql;
        const char* expected;
    };
    // Every query yields one value, compared as text. Most count the rows that break a rule, so
    // "0" means the rule holds, while a comparison yields "1" for true. In the overlap query a
    // missing Date_put becomes '9999', which sorts after the dates as text, and the strict "<"
    // lets a weapon be taken at the very second it was put back.
    const Check checks[] = {
        {"SELECT count(*) FROM Sotrudniki", "30"},
        {"SELECT count(*) FROM Guns", "60"},
        {"SELECT count(*) FROM Kontrol", "500"},
        {"SELECT count(*) FROM Sotrudniki WHERE FIO NOT GLOB '* * *' OR Telefon IS NULL OR License IS NULL", "0"},
        {"SELECT count(DISTINCT \"№_Identifick\") FROM Guns", "60"},
        {"SELECT count(*) FROM Guns WHERE ID_S IS NOT NULL AND ID_S NOT IN (SELECT ID_S FROM Sotrudniki)", "0"},
        {"SELECT count(*) FROM Kontrol WHERE Date_put IS NOT NULL AND Date_put <= Date_take", "0"},
        {"SELECT count(*) FROM Kontrol WHERE Date_take NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
         "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]'",
         "0"},
        {"SELECT count(*) > 0 AND count(*) < 10 FROM Kontrol WHERE Date_put IS NULL", "1"},
        // A weapon is never out twice at once.
        {"SELECT count(*) FROM Kontrol a JOIN Kontrol b ON a.ID_G = b.ID_G AND a.rowid <> b.rowid "
         "AND a.Date_take < coalesce(b.Date_put, '9999') AND b.Date_take < coalesce(a.Date_put, '9999')",
         "0"},
        {"SELECT count(*) FROM pragma_foreign_key_check", "0"},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(QueryOne(file, c.sql), c.expected);
    }

    // The file must also open as a table through the dataset, not only answer plain SQL.
    TADOTable t;
    t.SetConnectionString(arsenal::data::BuildConnectionString(file));
    t.SetTableName("Guns");
    t.Open();
    EXPECT_EQ(t.FieldByName("№_Identifick")->Size(), 30);
    EXPECT_TRUE(t.CanModify());
}

TEST(DemoDatabase, RowCountOptionAndBadArguments) {
    TempDir dir;
    std::string file = dir.Path("big.mdb");
    // An odd number such as 12345 cannot be met by the default count or by a rounded one.
    ASSERT_EQ(RunMkdemo("'" + file + "' --kontrol-rows 12345"), 0);
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM Kontrol"), "12345");
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM Kontrol WHERE Date_put IS NOT NULL AND Date_put <= Date_take"), "0");
    ASSERT_EQ(RunMkdemo("'" + file + "'"), 0); // replaces the file
    // Rows added to the old file would give 12845, and a file left alone 12345.
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM Kontrol"), "500");
    // In turn: no arguments, an option without a file, an option without its value, a negative
    // count and a count that is no number.
    for (const char* args :
         {"", "--kontrol-rows 5", "x.mdb --kontrol-rows", "x.mdb --kontrol-rows -3", "x.mdb --kontrol-rows many"}) {
        SCOPED_TRACE(args);
        EXPECT_NE(RunMkdemo(std::string(args) + " 2>/dev/null"), 0);
    }
}
