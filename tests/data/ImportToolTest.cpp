// arsenal-import run as the administrator runs it: a summary of what it copied, an existing target
// refused, and a copy stopped halfway, by a kill or an interrupt, that leaves nothing looking
// complete.

#include "DamagedRegisters.h"
#include "FileChecks.h"
#include "Fixtures.h"
#include "ImportRuns.h"
#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace arsenal::test;
namespace fs = std::filesystem;

namespace {

// The copy's hidden part file once it holds some megabytes; empty when none appears.
std::string GrowingPart(const std::string& folder) {
    // 500 rounds with a pause of 10 ms give the copy at least five seconds to show itself.
    for (int i = 0; i < 500; ++i) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // 4u << 20 is 4 194 304 bytes. With that much written, the copy is well under way when
            // the caller sends its signal.
            if (name.find(".part-") != std::string::npos && entry.file_size() > (4u << 20)) {
                return name;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

} // namespace

TEST(ImportTool, CopiesSaysWhatItCopiedAndRefusesATargetThatExists) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    TempDir dir;
    const std::string source = MakeRegister(dir);
    const std::string access = CopyFixture(dir, "nwind.mdb");
    ExecSql(source, "CREATE VIEW Armed AS SELECT FIO FROM Sotrudniki JOIN Guns USING (ID_S)");
    const struct {
        std::string source;
        const char* summary;
        const char* leftOut; // one of the lines of what was not carried
    } cases[] = {
        {source, "таблиц — 3, строк — 8", "Не перенесено: представление \"Armed\".\n"},
        {access, "таблиц — 9, строк — 4 032", "Не перенесено: запрос \"Catalog\".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string target = c.source + ".arsenal.mdb";
        ToolRun first = RunImport({c.source, target}, dir);
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_NE(first.out.find(c.summary), std::string::npos) << first.out;
        EXPECT_NE(first.out.find(c.leftOut), std::string::npos) << first.out;
        EXPECT_NE(first.out.find(target), std::string::npos) << first.out;
        const std::string copied = Sha256(target);

        ToolRun again = RunImport({c.source, target}, dir);
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_NE(again.err.find("уже есть"), std::string::npos) << again.err;
        EXPECT_EQ(Sha256(target), copied) << "the existing target was touched";
    }
    ToolRun usage = RunImport({source}, dir);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("Использование"), std::string::npos) << usage.err;
}

// A damaged register is refused as damaged, however much of it still reads, and nothing is made.
TEST(ImportTool, ADamagedRegisterIsRefusedAsDamaged) {
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string source = MakeDamagedRegister(dir, c.damage);
        const std::string before = Sha256(source);
        const std::string target = dir.Path("copy.mdb");
        ToolRun run = RunImport({source, target}, dir);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.err.find("\"" + source + "\" повреждён"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Dir()), {}), 1) << "nothing left beside it";
        EXPECT_EQ(Sha256(source), before);
    }
}

// A source that is no file (a named pipe, which blocks whoever opens it) is refused at once, as the
// window refuses it.
TEST(ImportTool, ASourceThatIsNoFileIsRefused) {
    TempDir dir;
    const std::string fifo = dir.Path("pipe.mdb");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string target = dir.Path("copy.mdb");
    const auto start = std::chrono::steady_clock::now();
    ToolRun run = RunImport({fifo, target}, dir);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("\"" + fifo + "\" — это именованный канал (FIFO)"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(target));
}

// A register a writer left in the middle of a change (its journal still beside it) is rolled back
// as the window rolls it back, where the file may be written, and copied as it was before the
// change; a read-only one is refused saying why, in the same words as the window.
TEST(ImportTool, AnUnfinishedChangeIsRolledBackOrSaidToBeThere) {
    TempDir dir;
    const std::string source = MakeRegister(dir, "writer.mdb");
    ExecSql(source, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                    "INSERT INTO Kontrol SELECT 1, 1, '2026-03-03 08:00:00', NULL FROM n");
    const std::string before = QueryOne(source, "SELECT count(*) || ' ' || count(Date_put) FROM Kontrol");
    const struct {
        const char* what;
        bool writable;
    } cases[] = {{"writable", true}, {"read-only", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The files as a writer stopped mid-change leaves them: its pages written, its journal hot.
        const std::string hot = dir.Path(std::string(c.what) + ".mdb");
        {
            Connection writer(source);
            writer.Exec("PRAGMA cache_size = 1; BEGIN; UPDATE Kontrol SET Date_put = '2026-03-04 08:00:00'");
            fs::copy_file(source, hot);
            fs::copy_file(source + "-journal", hot + "-journal");
            writer.Exec("ROLLBACK");
        }
        ASSERT_NE(ReadBytes(hot), ReadBytes(source)) << "the change was not in the file";
        if (!c.writable) {
            fs::permissions(hot, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        const std::string target = dir.Path(std::string(c.what) + ".copy.mdb");
        ToolRun run = RunImport({hot, target}, dir);
        if (c.writable) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(QueryOne(target, "SELECT count(*) || ' ' || count(Date_put) FROM Kontrol"), before);
            EXPECT_FALSE(fs::exists(hot + "-journal"));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        const std::string said = "Файл \"" + hot +
                                 "\" не удаётся прочитать: в нём осталось незавершённое изменение (запись в него "
                                 "прервалась), а отменить его без права записи в файл нельзя.";
        EXPECT_EQ(run.err, "arsenal-import: " + said + "\n");
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(ErrorMessage([&] {
                      TADOTable t;
                      t.SetConnectionString(arsenal::data::BuildConnectionString(hot));
                      t.SetTableName("Kontrol");
                      t.Open();
                  }),
                  said)
            << "the window says the same";
    }
}

// A register in WAL mode on a disk or in a folder that cannot be written: SQLite reads such a file
// only with a file of its own beside it, which cannot be made there. It is read as a file nothing
// changes, both by the window and by the tool; when changes wait in its write-ahead log, which
// that way would go unread, both say why it cannot be read.
TEST(ImportTool, AWalRegisterInAFolderThatCannotBeWrittenIsReadOrSaysWhy) {
    const struct {
        const char* what;
        bool logWaiting;
    } cases[] = {{"checkpointed", false}, {"with changes in its log", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.Path("ro");
        fs::create_directory(folder);
        const std::string made = MakeRegister(dir, "made.mdb");
        ExecSql(made, "PRAGMA journal_mode = WAL");
        const std::string file = folder + "/wal.mdb";
        {
            Connection writer(made);
            writer.Exec("PRAGMA wal_autocheckpoint = 0; INSERT INTO Sotrudniki (FIO) VALUES ('Новиков')");
            fs::copy_file(made, file);
            if (c.logWaiting) {
                fs::copy_file(made + "-wal", file + "-wal");
            } else {
                writer.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
                fs::remove(file);
                fs::copy_file(made, file);
            }
        }
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        UnwritableFolder locked(folder);
        const std::string target = dir.Path("copy.mdb");
        ToolRun run = RunImport({file, target}, dir);
        const std::string opened = ErrorMessage([&] {
            TADOTable t;
            t.SetConnectionString(arsenal::data::BuildConnectionString(file));
            t.SetTableName("Sotrudniki");
            t.Open();
            EXPECT_EQ(t.RecordCount(), 4);
        });
        if (!c.logWaiting) {
            EXPECT_EQ(opened, "");
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(QueryOne(target, "SELECT group_concat(FIO, ', ') FROM Sotrudniki WHERE ID_S = 4"), "Новиков");
            continue;
        }
        const std::string said = "Файл \"" + file + "\" не удаётся прочитать: изменения в его журнале \"" + file +
                                 "-wal\" SQLite читает, только создав рядом с ним файл \"" + file +
                                 "-shm\", а в папку \"" + folder + "\" записать нельзя.";
        EXPECT_EQ(opened, said);
        EXPECT_EQ(run.err, "arsenal-import: " + said + "\n");
        EXPECT_FALSE(fs::exists(target));
    }
}

// A source whose rows break its own table's rules (a field made required after rows were left
// empty, a check its rows were let past, not a number in a required field, a key twice) is refused
// naming the source, the table, the row and the rule, never the copy or a file of its own.
TEST(ImportTool, ASourceThatBreaksItsOwnRulesIsRefusedSayingWhere) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    // nwind's first order line: OrderID 10248, ProductID 11, UnitPrice 14, Quantity 12, Discount 0.
    const std::string firstLine = std::string("\x08\x28\x00\x00\x0b\x00\x00\x00", 8);
    const struct {
        const char* what;
        std::function<std::string(const TempDir&)> make;
        std::string table;
        std::string where; // the rule and the row
    } cases[] = {
        {"a field made required after rows were left empty",
         [](const TempDir& d) {
             const std::string file = MakeRegister(d, "required.mdb");
             ExecSql(file, "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                           "'Telefon TEXT(20)', 'Telefon TEXT(20) NOT NULL') WHERE name = 'Sotrudniki';");
             return file;
         },
         "Sotrudniki", "в строке 3: поле \"Telefon\" обязательно, а оно пусто"},
        {"a check its rows were let past",
         [](const TempDir& d) {
             const std::string file = d.Path("check.mdb");
             ExecSql(file, "CREATE TABLE Stock (ID INTEGER PRIMARY KEY, Count INT CHECK (Count >= 0));"
                           "PRAGMA ignore_check_constraints = ON; INSERT INTO Stock VALUES (1, 5), (2, -1);");
             return file;
         },
         "Stock", "в строке 2: условие (Count >= 0) не выполняется"},
        {"not a number in a required field",
         [&](const TempDir& d) {
             const std::string file = CopyFixture(d, "nwind.mdb");
             std::string bytes = ReadBytes(file);
             const size_t at = bytes.find(firstLine);
             bytes.replace(at + 18, 4, std::string("\x00\x00\xc0\x7f", 4)); // Discount, a single
             WriteBytes(file, bytes);
             return file;
         },
         "Order Details", "в строке 1: поле \"Discount\" обязательно, а в нём не число"},
        {"a key twice",
         [&](const TempDir& d) {
             const std::string file = CopyFixture(d, "nwind.mdb");
             std::string bytes = ReadBytes(file);
             // The second line, (10248, 42), made (10248, 11) again.
             const size_t at = bytes.find(std::string("\x08\x28\x00\x00\x2a\x00\x00\x00", 8));
             bytes[at + 4] = '\x0b';
             WriteBytes(file, bytes);
             return file;
         },
         "Order Details",
         "в строке 2: сочетание значений полей \"OrderID\", \"ProductID\" уже есть в другой её строке"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string source = c.make(dir);
        const std::string target = dir.Path("copy.mdb");
        ToolRun run = RunImport({source, target}, dir);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "arsenal-import: Файл \"" + source + "\" нарушает правило своей же таблицы \"" + c.table +
                               "\" " + c.where + ".\n");
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST(ImportTool, StoppedHalfwayLeavesNothingThatLooksComplete) {
    TempDir dir;
    const std::string source = dir.Path("big.mdb");
    // The many rows make the copy last long enough to be caught in the middle.
    ASSERT_EQ(std::system((std::string(ARSENAL_MKDEMO) + " '" + source + "' --kontrol-rows 600000").c_str()), 0);
    const std::string before = Sha256(source);
    const struct {
        const char* how;
        int signal;
        bool partMayStay; // a killed process cannot tidy up; its part is hidden and never renamed
    } stops[] = {{"killed", SIGKILL, true}, {"interrupted", SIGINT, false}};
    for (const auto& s : stops) {
        SCOPED_TRACE(s.how);
        const std::string target = dir.Path(std::string(s.how) + ".mdb");
        pid_t pid = StartImport({source, target});
        ASSERT_GT(pid, 0);
        // The signal waits for a part file of some size. Sent earlier, it could hit the tool
        // before it wrote anything, and an empty folder would prove nothing.
        const std::string part = GrowingPart(dir.Dir());
        ASSERT_FALSE(part.empty()) << "the copy did not get under way";
        ::kill(pid, s.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // An interrupt must be handled and end in an ordinary exit with 1. Death by the signal
        // itself would make WIFEXITED false.
        if (s.signal == SIGINT) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        }
        EXPECT_FALSE(fs::exists(target));
        for (const auto& entry : fs::directory_iterator(dir.Dir())) {
            const std::string name = entry.path().filename().string();
            if (name != "big.mdb") {
                // After a kill a leftover passes only if its name starts with a dot and contains
                // ".part-". After an interrupt partMayStay is false, so any file besides the
                // source fails.
                EXPECT_TRUE(s.partMayStay && name[0] == '.' && name.find(".part-") != std::string::npos) << name;
                // A leftover part would be taken by GrowingPart in the next round for the new
                // copy's.
                fs::remove(entry.path());
            }
        }
    }
    EXPECT_EQ(Sha256(source), before);
}

// An Access file is copied by the reader helper; interrupted at any moment of it, the copy is
// either whole under its name (it had ended) or nowhere, its part removed with the helper.
TEST(ImportTool, AnAccessCopyInterruptedLeavesTheWholeCopyOrNothing) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    TempDir dir;
    const std::string source = CopyFixture(dir, "nwind.mdb");
    // The delays count from the first sight of the part file, so the interrupts fall at different
    // stages of the copy.
    for (int delayMs : {0, 3, 6, 10, 15}) {
        SCOPED_TRACE(delayMs);
        const std::string target = dir.Path("copy.mdb");
        pid_t pid = StartImport({source, target});
        ASSERT_GT(pid, 0);
        bool started = false;
        // Looks about every half millisecond, up to 2000 times. Not seeing the part is no failure:
        // a quick copy may have finished and lost it between two looks, and the checks below hold
        // for that too.
        for (int i = 0; i < 2000 && !started; ++i) {
            for (const auto& entry : fs::directory_iterator(dir.Dir())) {
                started = started || entry.path().filename().string().find(".part-") != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The tool may end during this pause. Until waitpid reaps it its process id stays taken,
        // so the signal cannot reach a stranger.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid, SIGINT);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // The exit code decides what the folder must hold: with 0 the target beside the source,
        // otherwise the source alone.
        const bool copied = WEXITSTATUS(status) == 0;
        EXPECT_EQ(fs::exists(target), copied);
        for (const auto& entry : fs::directory_iterator(dir.Dir())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "nwind.mdb" || (copied && name == "copy.mdb")) << name;
        }
        // The next round uses the same name, and an existing target would be refused. When there
        // is none, remove just returns false.
        fs::remove(target);
    }
}

// The benchmarks and tools read an Access file through the reader helper, found as the program
// finds it, and without it they say so and read nothing: read in their own process, a damaged
// file could take any time and memory.
TEST(ImportTool, AnAccessFileIsReadOnlyThroughTheReaderHelper) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    TempDir dir;
    const std::string access = CopyFixture(dir, "nwind.mdb");
    const std::string out = dir.Path("open_table.txt");
    // A benchmark of its own folder; Order Details comes before the Orders it refers to.
    const int rc = std::system(
        ("'" + std::string(ARSENAL_OPEN_TABLE) + "' '" + access + "' 'Order Details' >'" + out + "' 2>&1").c_str());
    EXPECT_EQ(rc, 0) << ReadBytes(out);
    EXPECT_NE(ReadBytes(out).find("rows=2155"), std::string::npos) << ReadBytes(out);

    const std::string alone = dir.Path("alone");
    fs::create_directory(alone);
    const std::string tool = alone + "/arsenal-import";
    fs::copy_file(ARSENAL_IMPORT, tool);
    fs::permissions(tool, fs::perms::owner_all);
    const std::string target = dir.Path("copy.mdb");
    const int status = std::system(("'" + tool + "' '" + access + "' '" + target + "' >'" + out + "' 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(ReadBytes(out).find("не найдена программа её чтения \"arsenal-mdbread\""), std::string::npos)
        << ReadBytes(out);
    EXPECT_FALSE(fs::exists(target));
}
