// Files the engine must refuse, each with a message that names it and its cause, and without a
// byte changed; files it must not create; a file another program holds; a file the user may only
// read; a post the file's folder refuses, or that finds the file moved away.

#include "DamagedRegisters.h"
#include "FileChecks.h"
#include "PeriodSearchCases.h"
#include "Permissions.h"
#include "RussianText.h"
#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/sqlite/FileSoundness.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

namespace {

// Opens the table in a dataset of its own and returns the text of the EDatabaseError, or "" when
// the file opened. Callers so check a refusal and a success alike by comparing strings; a refused
// open must also leave the dataset inactive.
std::string OpenError(const std::string& path, const std::string& table = "Sotrudniki") {
    TADOTable t;
    t.SetConnectionString(BuildConnectionString(path));
    t.SetTableName(table);
    try {
        t.Open();
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(t.Active());
        return e.what();
    }
    return "";
}

} // namespace

// Each case writes its bytes to a new file, tries to open it and then reads the file back: the
// message must hold both the cause and the full path in quotes, and the bytes must equal those
// written.
TEST(EngineFiles, BadFilesAreRefusedByNameAndLeftUntouched) {
    TempDir dir;
    std::string good = ReadBytes(MakeRegister(dir, "good.mdb"));
    struct Case {
        const char* name;
        std::string bytes;
        const char* fragment;
    };
    // The length is given because the text starts with a zero byte: without it the string would
    // end there and be empty. Four bytes, the fifteen of "Standard Jet DB" and a closing zero make
    // 20.
    std::string jetHeader = std::string("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    // The sizes choose which check refuses the file. 5000 letters are long enough not to count as
    // short, so the contents decide. 200 bytes of a good register hold SQLite's 100-byte header
    // but less than its smallest page, 512. The damaged one keeps that header and its full length,
    // with all the rest overwritten. The Jet header with 100 zeros is 120 bytes, too short; with
    // 8192 zeros it is long enough to be judged by its contents.
    const Case cases[] = {
        {"empty.mdb", "", "слишком короткий (0 байт)"},
        {"short.mdb", "not a database", "слишком короткий"},
        {"text.mdb", std::string(5000, 'x'), "не является базой данных"},
        {"sqlite-cut.mdb", good.substr(0, 200), "слишком короткий"},
        {"sqlite-damaged.mdb", good.substr(0, 100) + std::string(good.size() - 100, '\xEE'), "повреждён"},
        {"jet-cut.mdb", jetHeader + std::string(100, '\0'), "слишком короткий"},
        {"jet-garbage.mdb", jetHeader + std::string(8192, '\0'), "повреждён"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Path(c.name);
        WriteBytes(path, c.bytes);
        std::string error = OpenError(path);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

// A register too large for SQLite's check at every open, damaged where its log's rows are: the
// damage is said when the rows are read, from the first on or from the last back, never shown as
// empty rows or as fewer or more rows.
TEST(EngineFiles, ALargeDamagedRegisterSaysSoWhenItsRowsAreRead) {
    // Together with the 512-byte pages asked for below, this many rows must push the file past the
    // size that is checked at open; fewer rows or larger pages could bring it back under the
    // limit.
    constexpr int kRows = 25000;
    for (const DamageCase& c : DamageCases()) {
        if (!c.shownByRows) {
            continue; // rows that look whole, which only the checks at open and before a copy find
        }
        // Both directions are tried since they reach the damaged place from different sides, so a
        // reader that reports it going forward could still take it for the start of the table
        // going back.
        for (const bool backward : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (backward ? ", read from the last row" : ", read from the first"));
            TempDir dir;
            const std::string path = MakeDamagedRegister(dir, c.damage, "large.mdb", kRows, 512);
            // Guards the test itself: in a smaller file the check at open would find the damage,
            // and the reading of rows would not be tried at all.
            ASSERT_GT(ReadBytes(path).size(), 512u * arsenal::data::kCheckedAtOpenPages) << "checked at open";
            const std::string before = Sha256(path);
            TADOTable t;
            t.SetConnectionString(BuildConnectionString(path));
            t.SetTableName("Kontrol");
            std::string said;
            int rows = 0;
            // Opening, the first jump and the scrolling share one try, so the damage may be told
            // at whichever of them meets it. If the loop ends without an exception, said stays
            // empty and the check after it fails, with the number of rows read in its message.
            try {
                t.Open();
                backward ? t.Last() : t.First();
                for (; backward ? !t.Bof() : !t.Eof(); backward ? t.Prior() : t.Next()) {
                    // A row that can't be read must not be passed off as a blank one. An assertion
                    // is used, so the test stops at the first such row.
                    ASSERT_FALSE(t.FieldByName("ID_S")->AsString().empty()) << "an empty row at " << rows;
                    ++rows;
                }
            } catch (const EDatabaseError& e) {
                said = e.what();
                // The kind is checked besides the text, so that a caller can tell damage from
                // other errors without reading the message.
                EXPECT_EQ(e.GetKind(), EDatabaseError::Kind::Damaged) << said;
            }
            EXPECT_NE(said.find("\"" + path + "\" повреждён"), std::string::npos) << rows << " rows read: " << said;
            EXPECT_EQ(Sha256(path), before);
        }
    }
}

// An index that disagrees with its table, each b-tree whole in itself: a file checked at open says
// so before any row shows, for the table would show fewer rows than it has (they are counted
// through the index) or a row found under a value it no longer holds.
TEST(EngineFiles, AnIndexThatDisagreesWithItsTableIsDamageAtOpen) {
    // Row count and page size set the number of pages, and that decides which check runs at open:
    // 500 rows on 4096-byte pages must stay within the whole check's limit, while 3000 rows on
    // 512-byte pages must land between the two limits.
    const struct {
        const char* what;
        Damage damage;
        int rows;
        int pageSize;
        int maxPages; // the largest file of its check at open
    } cases[] = {
        {"an index that lost rows, whole check", Damage::IndexLostRows, 500, 4096,
         arsenal::data::kWholeCheckAtOpenPages},
        {"a value changed under its index, whole check", Damage::StaleIndexValue, 500, 4096,
         arsenal::data::kWholeCheckAtOpenPages},
        {"an index that lost rows, quick check", Damage::IndexLostRows, 3000, 512, arsenal::data::kCheckedAtOpenPages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = MakeDamagedRegister(dir, c.damage, "index.mdb", c.rows, c.pageSize);
        // File length over page length gives the pages: 409600 bytes at 4096 each would be 100.
        const size_t pages = ReadBytes(path).size() / static_cast<size_t>(c.pageSize);
        ASSERT_LE(pages, static_cast<size_t>(c.maxPages));
        // The quick check's case must also be too large for the whole check; otherwise the whole
        // check would find the damage and the case would prove nothing about the quick one.
        if (c.maxPages == arsenal::data::kCheckedAtOpenPages) {
            ASSERT_GT(pages, static_cast<size_t>(arsenal::data::kWholeCheckAtOpenPages));
        }
        const std::string before = Sha256(path);
        const std::string said = OpenError(path, "Kontrol");
        EXPECT_NE(said.find("\"" + path + "\" повреждён"), std::string::npos) << said;
        EXPECT_EQ(Sha256(path), before);
    }
}

// Rows that break a rule their table was given after they were stored are not damage: the file
// opens and shows them, so that they can be mended.
TEST(EngineFiles, RowsThatBreakTheirTablesOwnRuleAreShownToBeMended) {
    TempDir dir;
    const std::string path = MakeRegister(dir, "required.mdb");
    // Editing the stored CREATE TABLE text adds NOT NULL without looking at the rows already
    // there, so a row with no Telefon stays in a table that now forbids it.
    ExecSql(path, "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                  "'Telefon TEXT(20)', 'Telefon TEXT(20) NOT NULL') WHERE name = 'Sotrudniki';");
    TADOTable t;
    t.SetConnectionString(BuildConnectionString(path));
    t.SetTableName("Sotrudniki");
    ASSERT_NO_THROW(t.Open());
    EXPECT_EQ(t.RecordCount(), 3);
    t.SetRecNo(3);
    // The missing value is shown as empty text, and the row can still be reached and edited.
    EXPECT_EQ(t.FieldByName("Telefon")->AsString(), "");
    t.Edit();
    t.FieldByName("Telefon")->SetAsString("333");
    // The new value meets the rule, so the post must go through; the query after it reads the file
    // apart from this dataset.
    t.Post();
    EXPECT_EQ(QueryOne(path, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 3"), "333");
}

// Another program drops or renames the table, or renames one of its fields, while the register is
// open: a read or post that meets it says what is gone and where, never only an engine's number.
TEST(EngineFiles, ATableOrFieldChangedByAnotherProgramIsNamed) {
    // The % in an expected message stands for the file's path, which differs on each run and is
    // put in below.
    const struct {
        const char* what;
        const char* change;
        const char* said; // "": read and posted without a word
    } cases[] = {
        {"the table dropped", "DROP TABLE Kontrol",
         "В файле \"%\" больше нет таблицы \"Kontrol\": её удалила или переименовала другая программа."},
        {"the table renamed", "ALTER TABLE Kontrol RENAME TO Zhurnal",
         "В файле \"%\" больше нет таблицы \"Kontrol\": её удалила или переименовала другая программа."},
        {"a field renamed", "ALTER TABLE Kontrol RENAME COLUMN Date_put TO Vozvrat", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = MakeLongKontrol(dir, 500);
        TADOTable t;
        t.SetConnectionString(BuildConnectionString(path));
        t.SetTableName("Kontrol");
        t.Open();
        // The change is made after Open, so the dataset still works from what it learned of the
        // table before.
        ExecSql(path, c.change);
        std::string said = c.said;
        // An empty expectation is left alone: find would give npos, and replace throws when told
        // to start there.
        if (!said.empty()) {
            said.replace(said.find('%'), 1, path);
        }
        // Moving to the last row and reading a field must give the expected message, or none where
        // the change does not matter to the read.
        EXPECT_EQ(ErrorMessage([&] {
                      t.Last();
                      (void)t.FieldByName("ID_S")->AsString();
                  }),
                  said);
        // The same dataset is used again after the failed read: the edit must name the same cause,
        // not trip over what the first error left behind.
        EXPECT_EQ(ErrorMessage([&] {
                      t.Edit();
                      t.FieldByName("ID_S")->SetAsString("7");
                      t.Post();
                  }),
                  said);
    }
}

TEST(EngineFiles, MissingFilesFoldersAndTablesAreNamed) {
    TempDir dir;
    std::string file = MakeRegister(dir);
    std::string missing = dir.Path("нет такого.mdb");
    EXPECT_EQ(OpenError(missing), "Файл \"" + missing + "\" не найден.");
    EXPECT_FALSE(std::filesystem::exists(missing)); // never created
    // A missing folder in the path gives the same message as a missing file, with the full path as
    // it was asked for.
    EXPECT_EQ(OpenError(dir.Path("no/such/dir.mdb")), "Файл \"" + dir.Path("no/such/dir.mdb") + "\" не найден.");
    EXPECT_NE(OpenError(dir.Dir()).find("это папка"), std::string::npos);
    EXPECT_EQ(OpenError(file, "Oruzhie"), "В базе данных \"" + file + "\" нет таблицы \"Oruzhie\".");
    // Table names are matched without regard to case: the table made as "Sotrudniki" opens as
    // "SOTRUDNIKI" too, and "" means it opened.
    EXPECT_EQ(OpenError(file, "SOTRUDNIKI"), "");
    EXPECT_EQ(OpenError(file, "kontrol"), "");
}

TEST(EngineFiles, FilesThatCannotBeReadSayWhyInRussian) {
    // The superuser reads files whatever their mode bits say, so the chmod cases below would open
    // without an error; where those rights can't be put aside the test is skipped, not failed.
    PermissionsApply permissions;
    if (!permissions.Applied()) {
        GTEST_SKIP() << "the superuser's capabilities to read past permissions could not be put aside";
    }
    TempDir dir;
    const std::string good = MakeRegister(dir);
    struct Case {
        const char* what;
        // Run inside the loop, so a case's file is made just before it is opened. The lambdas hold
        // dir and good by reference, and both outlive the loop.
        std::function<std::string()> make; // the path to open
        const char* reason;
    };
    const Case cases[] = {
        {"no read permission",
         [&] {
             const std::string p = dir.Path("secret.mdb");
             std::filesystem::copy_file(good, p);
             ::chmod(p.c_str(), 0);
             return p;
         },
         "не удаётся прочитать: нет прав на его чтение"},
        {"a folder that may not be entered",
         [&] {
             // Mode 0600 lets the owner list the folder but not pass through it, as the execute
             // bit is missing. The file inside has not had its own rights taken away, so the
             // message must blame the folder. The copy has to come before the chmod, which would
             // refuse it.
             const std::string folder = dir.Path("locked");
             std::filesystem::create_directory(folder);
             std::filesystem::copy_file(good, folder + "/chop.mdb");
             ::chmod(folder.c_str(), 0600);
             return folder + "/chop.mdb";
         },
         "недоступен: нет прав доступа к папке"},
        {"a FIFO",
         [&] {
             // A plain open of a FIFO for reading waits until someone opens it for writing, and
             // here nobody does; the refusal must come without such a wait.
             const std::string p = dir.Path("pipe.mdb");
             ::mkfifo(p.c_str(), 0644);
             return p;
         },
         "это именованный канал (FIFO), а не файл базы данных"},
        {"a device", [] { return std::string("/dev/null"); }, "это файл устройства, а не файл базы данных"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make();
        const std::string error = OpenError(path);
        EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Catches a system or SQLite text in English that is passed on inside the Russian message.
        EXPECT_EQ(NonRussianWords(error), std::vector<std::string>{}) << error;
    }
}

// A post that the file's surroundings refuse names the true cause, keeps the row as typed and
// writes nothing.
TEST(EngineFiles, APostRefusedByTheFilesFolderOrItsMoveSaysWhy) {
    // As the superuser may write into a folder closed to others, the first case needs these rights
    // put aside to be refused at all.
    PermissionsApply permissions;
    if (!permissions.Applied()) {
        GTEST_SKIP() << "the superuser's capabilities to write past permissions could not be put aside";
    }
    struct Case {
        const char* what;
        // Done to the file while the table is open; returns where its bytes now are.
        std::function<std::string(const std::string& file)> meanwhile;
        const char* reason;
    };
    // SQLite puts a rollback journal beside the database, so a folder of mode 0555 stops a post
    // though the file itself may be written. A renamed file stays open under its old handle, so a
    // write could still land in it under the new name; that is why each case returns the path
    // whose bytes are to be compared.
    const Case cases[] = {
        {"a folder closed for writing",
         [](const std::string& file) {
             ::chmod(std::filesystem::path(file).parent_path().c_str(), 0555);
             return file;
         },
         "нельзя записать"},
        {"the file renamed",
         [](const std::string& file) {
             std::filesystem::rename(file, file + ".old");
             return file + ".old";
         },
         "переименован, перемещён или удалён"},
        {"the file deleted",
         [](const std::string& file) {
             // The copy is made before the file is removed, so there are still bytes to read once
             // the name is gone.
             const std::string kept = file + ".kept";
             std::filesystem::copy_file(file, kept);
             std::filesystem::remove(file);
             return kept;
         },
         "переименован, перемещён или удалён"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The register gets a folder of its own inside the temporary one, so closing it for
        // writing leaves the outer folder as it was.
        const std::string folder = dir.Path("register");
        std::filesystem::create_directory(folder);
        const std::string file = MakeRegister(dir, "register/chop.mdb");
        TADOTable t;
        t.SetConnectionString(BuildConnectionString(file));
        t.SetTableName("Sotrudniki");
        t.Open();
        // The order matters: the table is open before the file's surroundings change, and the
        // bytes are read after, from the place the file now has.
        const std::string now = c.meanwhile(file);
        const std::string before = ReadBytes(now);
        t.Edit();
        t.FieldByName("Telefon")->SetAsString("+7 (900) 000-00-09");
        std::string error;
        try {
            t.Post();
        } catch (const EDatabaseError& e) {
            error = e.what();
        }
        ::chmod(folder.c_str(), 0755);
        // The folder is writable again by now, whatever the case did, so that it can be cleared
        // away even if a check below fails.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("\"" + file + "\""), std::string::npos) << error;
        // The file was not marked read-only, so a message saying so would send the user after the
        // wrong cause.
        EXPECT_EQ(error.find("только для чтения"), std::string::npos) << error;
        EXPECT_EQ(NonRussianWords(error), std::vector<std::string>{}) << error;
        // The dataset stays in editing with the typed number in its field, so the user can put the
        // cause right and post again without retyping.
        EXPECT_EQ(t.State(), dsEdit);
        EXPECT_EQ(t.FieldByName("Telefon")->AsString(), "+7 (900) 000-00-09");
        EXPECT_EQ(ReadBytes(now), before);
    }
}

TEST(EngineFiles, OpeningAndReadingWriteNothing) {
    TempDir dir;
    std::string file = MakeRegister(dir);
    std::string before = ReadBytes(file);
    {
        TADOTable t;
        t.SetConnectionString(BuildConnectionString(file));
        t.SetTableName("Guns");
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            t.FieldByName("Model_guns")->AsString();
        }
        // After the loop the dataset stands at the end, so this edits the last row. Closing it
        // without a post must drop the typed text, not save it.
        t.Edit();
        t.FieldByName("Model_guns")->SetAsString("changed but never posted");
        t.Close();
    }
    // The dataset is gone by now, so a write made while closing it would show here too.
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
}

// What a clerk does that only reads: every table opened and scrolled to the end, the log sorted
// by a date either way, filtered, searched in and by period of use, read whole as the report reads
// it. The file's bytes, its time of change and the folder's files stay as they were, whether the
// file has the log's indexes or not, may be written or not, keeps a journal or a write-ahead log.
TEST(EngineFiles, ReadingSortingAndSearchingWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> make;
        bool readOnly;
        bool folderReadOnly;
    };
    // Runs the demo program through the shell, with the path in single quotes against spaces. The
    // assertion leaves only this lambda when it fails, not the whole test.
    const auto demo = [](const std::string& file) {
        ASSERT_EQ(std::system((std::string(ARSENAL_MKDEMO) + " '" + file + "' --kontrol-rows 3000").c_str()), 0);
    };
    // No index is created here. Row i is taken i hours after the start of 2024 and returned five
    // hours later, except that each seventh has no return: row 1 runs from 01:00 to 06:00, row 7
    // stays open. 3000 hours are 125 days, so the log reaches 5 May, and both months searched for
    // below have rows.
    const auto bare = [](const std::string& file) {
        ExecSql(file, "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT);"
                      "CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT);"
                      "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
                      "INSERT INTO Sotrudniki VALUES (1, 'Иванов'); INSERT INTO Guns VALUES (1, 'ПМ');"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                      " INSERT INTO Kontrol SELECT 1, 1, datetime('2024-01-01', '+' || i || ' hours'),"
                      " CASE WHEN i % 7 = 0 THEN NULL ELSE datetime('2024-01-01', '+' || (i + 5) || ' hours') END"
                      " FROM n;");
    };
    const Case cases[] = {
        {"a register the program made", demo, false, false},
        {"a log without the indexes", bare, false, false},
        {"a log without the indexes that may only be read", bare, true, false},
        {"a register in a folder that cannot be written", demo, false, true},
        {"a register that keeps a write-ahead log",
         [&](const std::string& file) {
             // The register must exist before its mode is changed. SQLite keeps WAL mode in the
             // file itself, so later connections use it as well, and the listing below would show
             // any -wal or -shm file they leave behind.
             demo(file);
             ExecSql(file, "PRAGMA journal_mode = WAL");
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.Path("register");
        std::filesystem::create_directory(folder);
        const std::string file = folder + "/chop.mdb";
        c.make(file);
        if (c.readOnly) {
            ::chmod(file.c_str(), 0444);
        }
        // Names go into a sorted set, so two listings compare equal whatever order the folder
        // gives them in.
        const auto listing = [&] {
            std::set<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                names.insert(entry.path().filename().string());
            }
            return names;
        };
        // Taken after the file is made and its rights are set, so that only what the reading does
        // can make a difference. The time is kept besides the hash, as it also shows a rewrite
        // with the same bytes.
        const std::string bytes = Sha256(file);
        const auto changed = std::filesystem::last_write_time(file);
        const std::set<std::string> files = listing();
        {
            // The folder is locked only for the cases that ask for it, and stays so to the end of
            // this block. Being declared before the datasets, the lock is released after they are
            // closed.
            std::optional<UnwritableFolder> locked;
            if (c.folderReadOnly) {
                locked.emplace(folder);
            }
            for (const char* table : {"Sotrudniki", "Guns", "Kontrol"}) {
                TADOTable t;
                t.SetConnectionString(BuildConnectionString(file));
                t.SetTableName(table);
                t.Open();
                t.Last();
                if (std::string(table) == "Kontrol") {
                    // One field upward, one downward and two fields with mixed directions. For
                    // each the dataset goes to the first row, the middle one (1500 of 3000) and
                    // the last, so that sorting is really carried out and not just asked for.
                    for (const char* order : {"Date_take", "Date_put DESC", "ID_G;Date_take DESC"}) {
                        t.SetIndexFieldNames(order);
                        t.First();
                        t.SetRecNo(t.RecordCount() / 2);
                        t.Last();
                    }
                    t.SetFilter({TFilterCondition::Containing("Date_take", "2024")}, false);
                    t.FindRecord("Date_put", "02.2024", false);
                    t.FindRecord("Date_put", "01.2024", true);
                    // The empty list takes the filter off again, so the dataset ends as it began.
                    t.SetFilter({}, false);
                }
            }
            // The search must find something; one that came back empty could pass the checks below
            // without having read much.
            EXPECT_FALSE(FoundUses(file, kWindowsPeriodSearch, kSearchedPeriods[8]).empty());
            TADODataSet report;
            report.SetConnectionString(BuildConnectionString(file));
            report.SetCommandText("SELECT * FROM Kontrol");
            report.Open();
            for (; !report.Eof(); report.Next()) {
                report.Fields(2)->AsString();
            }
        }
        // Compared after the block, when the datasets are closed and the folder is unlocked, so
        // anything written on closing counts as well.
        EXPECT_EQ(Sha256(file), bytes);
        EXPECT_EQ(std::filesystem::last_write_time(file), changed);
        EXPECT_EQ(listing(), files);
    }
}

TEST(EngineFiles, AReadOnlyFileOpensButRefusesChanges) {
    TempDir dir;
    std::string file = MakeRegister(dir);
    ::chmod(file.c_str(), 0444);
    std::string before = ReadBytes(file);
    TADOTable t;
    t.SetConnectionString(BuildConnectionString(file));
    t.SetTableName("Sotrudniki");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_FALSE(t.CanModify());
    EXPECT_TRUE(t.FieldByName("FIO")->ReadOnly());
    // Each call must be refused at once, not later at the post, so the user can't type into a row
    // that could not be saved. ADD_FAILURE does not throw, so all four are tried even if one is
    // allowed.
    for (auto op : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Append, &TDataSet::Delete}) {
        try {
            (t.*op)();
            ADD_FAILURE() << "allowed";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("только для чтения"), std::string::npos) << e.what();
        }
        // A refused call leaves the dataset browsing, ready for the next one in the list.
        EXPECT_EQ(t.State(), dsBrowse);
    }
    EXPECT_EQ(ReadBytes(file), before);
}

TEST(EngineFiles, AFileHeldByAnotherProgramGivesABusyMessage) {
    TempDir dir;
    std::string file = MakeRegister(dir);
    TADOTable t;
    t.SetConnectionString(BuildConnectionString(file));
    t.SetTableName("Sotrudniki");
    t.Open();
    t.Edit();
    t.FieldByName("Telefon")->SetAsString("+7 (900) 123-45-67");

    {
        Connection other(file);
        // Succeeds only if no one else holds a lock on the file, so it also shows that a table
        // open with an unposted edit does not keep other programs out.
        ASSERT_NO_THROW(other.Exec("BEGIN EXCLUSIVE"));
        std::string error;
        try {
            t.Post();
        } catch (const EDatabaseError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "Файл \"" + file + "\" занят другой программой: дождитесь, пока она закончит, и повторите.");
        // A busy file is a passing state, so the edit must survive it: still open, with the typed
        // number in place for the second post below.
        EXPECT_EQ(t.State(), dsEdit);
        EXPECT_EQ(t.FieldByName("Telefon")->AsString(), "+7 (900) 123-45-67");
        other.Exec("ROLLBACK");
    }

    t.Post(); // once the other program lets go, the same row posts
    EXPECT_EQ(QueryOne(file, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1"), "+7 (900) 123-45-67");
}

TEST(EngineFiles, SpecialFileNamesStayFileNames) {
    TempDir dir;
    std::filesystem::path cwd = std::filesystem::current_path();
    // The names are special to SQLite only when given bare, as a full path in front would hide
    // them; so the test works from inside the folder.
    std::filesystem::current_path(dir.Dir());
    MakeRegister(dir, ":memory:");
    // SQLite takes this name for a new database in memory, which would have no Sotrudniki table.
    // An empty error therefore shows that the file on disk was opened.
    std::string error = OpenError(":memory:");
    // Read as a URI, mode=rwc would create x.mdb; read as a plain name, it is a file that does not
    // exist.
    std::string fileUri = OpenError("file:x.mdb?mode=rwc");
    // The working folder is put back before the checks, and before the temporary folder it points
    // to goes away.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(error, "");
    EXPECT_NE(fileUri.find("не найден"), std::string::npos) << fileUri;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x.mdb")));
}
