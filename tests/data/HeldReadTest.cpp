// A register the program reads keeps other programs' writes out while the read lasts, whatever
// else of the program opens the same file meanwhile. SQLite's locks are POSIX locks, which belong
// to the process: a descriptor of the file opened and closed anywhere in it lets go of them all.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/import/CopyRegisterFile.h"
#include "data/import/SqliteRegister.h"
#include "data/sqlite/SqliteConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace arsenal::test;
namespace data = arsenal::data;

namespace {

// Whether another program changes the file now, through the sqlite3 shell, which waits for no one:
// writes a row into it; in WAL mode, where writers go on beside reads, takes it out of WAL, which
// would end the log the read reads from.
bool AnotherProgramChanges(const std::string& file, bool wal) {
    const std::string sql =
        wal ? "PRAGMA journal_mode = DELETE" : "INSERT INTO Kontrol VALUES (1, 1, '2026-03-03 08:00:00', NULL)";
    const std::string command = "sqlite3 '" + file + "' \"" + sql + "\" >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST(HeldRead, ASecondOpenOfTheFileKeepsOtherProgramsOutOfTheFirstsRead) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> open;
    } cases[] = {
        {"the copy's reading of it", [](const std::string& file) { data::SqliteSource::Open(file); }},
        {"the engine's connection to it, read only",
         [](const std::string& file) { data::sqlite::SqliteConnection::OpenFile(file, false); }},
        {"the engine's connection to it, writable",
         [](const std::string& file) { data::sqlite::SqliteConnection::OpenFile(file, true); }},
        {"a table of it opened as the window opens one",
         [](const std::string& file) {
             TADOTable t;
             t.SetConnectionString(data::BuildConnectionString(file));
             t.SetTableName("Kontrol");
             t.Open();
         }},
        {"its copy into a new file", [](const std::string& file) { data::CopyRegisterFile(file, file + ".copy"); }},
    };
    for (const bool wal : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (wal ? ", WAL" : ", a rollback journal"));
            TempDir dir;
            const std::string file = MakeRegister(dir);
            if (wal) {
                ExecSql(file, "PRAGMA journal_mode = WAL");
            }
            {
                Connection reader(file);
                reader.Exec("BEGIN");
                const std::string rows = reader.One("SELECT count(*) FROM Kontrol");
                ASSERT_FALSE(AnotherProgramChanges(file, wal)) << "the read keeps the change out";

                c.open(file);
                EXPECT_FALSE(AnotherProgramChanges(file, wal)) << "a change under the read";
                EXPECT_EQ(reader.One("SELECT count(*) FROM Kontrol"), rows);
            }
            EXPECT_TRUE(AnotherProgramChanges(file, wal)) << "once the reader has closed the file";
        }
    }
}
