// Inputs the fuzzer found, replayed through the same open-and-read-everything routine, and the
// faults behind them rebuilt as small files.

#include "TestSupport.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/sqlite/FileSoundness.h"
#include "fuzz/ReadEverything.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace arsenal::test {
namespace {

namespace fs = std::filesystem;

TEST(FuzzInputsTest, EveryFoundInputReadsOrIsRefusedWithAMessageNamingTheFile) {
    TempDir dir;
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(ARSENAL_FUZZ_REGRESSIONS)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string file = dir.Path(entry.path().filename().string());
        fs::copy_file(entry.path(), file);
        std::string before = ReadBytes(file);
        arsenal::fuzz::ReadOutcome outcome;
        ASSERT_NO_THROW(outcome = arsenal::fuzz::ReadEverything(file));
        if (!outcome.firstRefusal.empty()) {
            EXPECT_NE(outcome.firstRefusal.find(file), std::string::npos) << outcome.firstRefusal;
        }
        EXPECT_EQ(ReadBytes(file), before) << "reading changed the file";
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no inputs in " << ARSENAL_FUZZ_REGRESSIONS;
}

// Overwrites the one-byte key of the leaf cell holding `from` with `to` on page 2, the first
// table's root: the damage a torn or tampered file can carry.
void DuplicateKey(const std::string& file, unsigned char from, unsigned char to, int pageSize) {
    std::string bytes = ReadBytes(file);
    size_t page = static_cast<size_t>(pageSize);
    ASSERT_EQ(static_cast<unsigned char>(bytes[page]), 0x0D) << "page 2 is not a table leaf";
    int cells = (static_cast<unsigned char>(bytes[page + 3]) << 8) | static_cast<unsigned char>(bytes[page + 4]);
    bool patched = false;
    for (int c = 0; c < cells; ++c) {
        size_t ptr = page + 8 + 2 * static_cast<size_t>(c);
        size_t cell =
            page + ((static_cast<unsigned char>(bytes[ptr]) << 8) | static_cast<unsigned char>(bytes[ptr + 1]));
        // payload length (one byte for these small rows), then the key
        if (static_cast<unsigned char>(bytes[cell + 1]) == from) {
            bytes[cell + 1] = static_cast<char>(to);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

TEST(FuzzInputsTest, RowsOfADamagedTableSharingOneKeyAreShownWhole) {
    TempDir dir;
    std::string file = dir.Path("dup.sqlite");
    // Large enough to be opened without SQLite's quick check, which would refuse it at once.
    ExecSql(file, "PRAGMA page_size = 512; CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT); "
                  "INSERT INTO Sotrudniki VALUES (1, 'Иванов'), (5, 'Петров'), (9, 'Сидоров'); "
                  "CREATE TABLE Filler (Data BLOB); INSERT INTO Filler VALUES (zeroblob(" +
                      std::to_string(512 * (arsenal::data::kCheckedAtOpenPages + 10)) + "));");
    DuplicateKey(file, 5, 1, 512); // keys 1, 1, 9: not dense, fetched by query

    TADOTable t;
    t.SetConnectionString(arsenal::data::BuildConnectionString(file));
    t.SetTableName("Sotrudniki");
    t.Open();
    ASSERT_EQ(t.RecordCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_FALSE(t.ViewText(row, 1).empty());
        t.SetRecNo(row + 1);
        EXPECT_FALSE(t.FieldByName("FIO")->AsString().empty());
        EXPECT_FALSE(t.FieldByName("ID_S")->AsString().empty());
    }
}

} // namespace
} // namespace arsenal::test
