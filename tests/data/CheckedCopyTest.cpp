// The copy of an SQLite register with the check of the whole file beside it, on a rollback
// journal (where a second connection sees the copy's moment of the file) and on WAL (where it
// might not, and the check runs in the copy's own read): damage no read of the copy meets is
// refused on both, a sound file copies whole, and a writer waiting to commit neither fails the
// copy nor is lost.

#include "data/import/CheckedCopy.h"
#include "DamagedRegisters.h"
#include "FileChecks.h"
#include "TestFiles.h"
#include "data/DatabaseError.h"
#include "data/import/CopyRegisterFile.h"
#include "data/import/SqliteRegister.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

using namespace arsenal::test;
namespace data = arsenal::data;

namespace {

constexpr const char* kJournalModes[] = {"delete", "wal"};

std::string WithJournal(const std::string& file, const std::string& mode) {
    EXPECT_EQ(QueryOne(file, "PRAGMA journal_mode = " + mode), mode);
    return file;
}

} // namespace

TEST(CheckedCopy, DamageOnlyTheWholeChecksFindsIsRefusedOnEitherJournal) {
    for (const char* mode : kJournalModes) {
        for (const bool damaged : {false, true}) {
            SCOPED_TRACE(std::string(mode) + (damaged ? ", an index page of zeros" : ", sound"));
            TempDir dir;
            const std::string source = WithJournal(
                damaged ? MakeDamagedRegister(dir, Damage::ZeroedIndexPage, "index.mdb", 3000, 512) : MakeRegister(dir),
                mode);
            const std::string before = Sha256(source);
            const std::string target = dir.Path("copy.mdb");
            std::string said;
            try {
                data::CopyRegisterFile(source, target);
            } catch (const EDatabaseError& e) {
                said = e.what();
                EXPECT_EQ(e.GetKind(), EDatabaseError::Kind::Damaged) << said;
            }
            if (damaged) {
                EXPECT_NE(said.find("\"" + source + "\" повреждён"), std::string::npos) << said;
                EXPECT_FALSE(std::filesystem::exists(target));
            } else {
                EXPECT_EQ(said, "");
                EXPECT_EQ(QueryOne(target, "SELECT count(*) FROM Kontrol"),
                          QueryOne(source, "SELECT count(*) FROM Kontrol"));
            }
            EXPECT_EQ(Sha256(source), before);
        }
    }
}

// Another program's writer that waits to commit until the copy's read ends keeps any new reader
// out: the check beside the copy cannot start, and runs in the copy's read instead of failing the
// copy as busy. The writer commits once the copy is done; the copy holds the file as it was.
TEST(CheckedCopy, AWriterWaitingToCommitNeitherFailsTheCopyNorIsLost) {
    for (const char* mode : kJournalModes) {
        SCOPED_TRACE(mode);
        TempDir dir;
        const std::string source = WithJournal(MakeRegister(dir), mode);
        const std::string rows = QueryOne(source, "SELECT count(*) FROM Kontrol");
        std::unique_ptr<data::SqliteSource> from = data::SqliteSource::Open(source);

        Connection writer(source, 0);
        writer.Exec("BEGIN IMMEDIATE");
        writer.Exec("INSERT INTO Kontrol VALUES (1, 1, '2026-03-03 08:00:00', NULL)");
        bool waiting = false;
        try {
            writer.Exec("COMMIT");
        } catch (const std::runtime_error&) {
            waiting = true; // a rollback journal: the copy's read keeps the commit out
        }
        EXPECT_EQ(waiting, std::string(mode) == "delete");

        const std::string target = dir.Path("copy.mdb");
        {
            std::unique_ptr<data::SqliteTarget> to = data::SqliteTarget::NewFile(target);
            EXPECT_NO_THROW(data::CopyCheckedSqlite(*from, source, *to, {}));
        }
        from.reset();
        EXPECT_EQ(QueryOne(target, "SELECT count(*) FROM Kontrol"), rows);
        if (waiting) {
            EXPECT_NO_THROW(writer.Exec("COMMIT"));
        }
        EXPECT_EQ(QueryOne(source, "SELECT count(*) FROM Kontrol"), std::to_string(std::stoll(rows) + 1));
    }
}

// Another program puts a sound register in the source's place once the copy has begun to read it:
// the check that opens the file by its name would check that one. The copy still reads the file it
// began with, which is damaged, and is refused; a sound one is copied, whatever took its name.
TEST(CheckedCopy, ASourceReplacedOnceTheCopyHasBegunIsCheckedAsTheCopyReadsIt) {
    const struct {
        const char* what;
        bool damaged;   // the file the copy began to read
        bool aRegister; // what takes its name: a sound register, or no database at all
    } cases[] = {
        {"a damaged file, a sound register in its place", true, true},
        {"a sound file, something else in its place", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string source = c.damaged ? MakeDamagedRegister(dir, Damage::ZeroedIndexPage, "index.mdb", 3000, 512)
                                             : MakeRegister(dir, "index.mdb");
        const std::string rows = QueryOne(source, "SELECT count(*) FROM Kontrol");
        std::unique_ptr<data::SqliteSource> from = data::SqliteSource::Open(source);
        const std::string other = dir.Path("other.mdb");
        if (c.aRegister) {
            MakeRegister(dir, "other.mdb");
        } else {
            WriteBytes(other, std::string(4096, 'x'));
        }
        ASSERT_EQ(std::rename(other.c_str(), source.c_str()), 0);

        const std::string target = dir.Path("copy.mdb");
        std::string said;
        try {
            std::unique_ptr<data::SqliteTarget> to = data::SqliteTarget::NewFile(target);
            data::CopyCheckedSqlite(*from, source, *to, {});
        } catch (const EDatabaseError& e) {
            said = e.what();
            EXPECT_EQ(e.GetKind(), EDatabaseError::Kind::Damaged) << said;
        }
        if (c.damaged) {
            EXPECT_NE(said.find("\"" + source + "\" повреждён"), std::string::npos) << said;
            EXPECT_FALSE(std::filesystem::exists(target));
        } else {
            EXPECT_EQ(said, "");
            EXPECT_EQ(QueryOne(target, "SELECT count(*) FROM Kontrol"), rows);
        }
    }
}
