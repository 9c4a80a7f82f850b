// The keyset cursor on tables large enough to span many key chunks and row pages: every
// position shows the row the engine orders there, however the dataset gets to it.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/Engine.h"
#include "data/KeysetCursor.h"
#include "data/ValueFormat.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using arsenal::data::BuildConnectionString;
using arsenal::data::KeysetCursor;
using namespace arsenal::test;

namespace {

// The second test's record counts follow from this: kRows after loading, kRows - 1 after its
// delete, kRows again after its append.
constexpr int kRows = 5000;

// Kontrol rows numbered 1..kRows, the ID_G column repeating the row number; every fifth weapon
// not back yet (Date_put NULL).
std::string MakeLog(const TempDir& dir) {
    std::string file = dir.Path("log.mdb");
    // The formulas give many ties and NULLs on purpose-built positions: row 25 gets ID_S 4,
    // 01:00:00 and a NULL Date_put, row 27 gets ID_S 6, 03:00:00 and 2026-01-28. ID_S has only
    // seven values, so orders by it lean on the rowid to break ties. The rows go into an empty
    // table in order, which makes rowid and ID_G equal at first.
    ExecSql(file, "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(kRows) +
                      ") INSERT INTO Kontrol SELECT i % 7, i, printf('2026-01-01 %02d:00:00', i % 24), "
                      "CASE WHEN i % 5 = 0 THEN NULL ELSE printf('2026-01-%02d 20:00:00', i % 28 + 1) END FROM n;");
    return file;
}

// The expected order comes from a plain query, not through the dataset under test. Only the first
// column is kept, so the query has to select ID_G first.
std::vector<std::string> Expected(const std::string& file, const std::string& sql) {
    std::vector<std::string> ids;
    for (const auto& row : QueryRows(file, sql)) {
        ids.push_back(row[0]);
    }
    return ids;
}

// Visits positions in the given order and compares each with the expected list.
void CheckPositions(TADOTable& t, const std::vector<std::string>& expected, const std::vector<int>& positions) {
    // Both counts are compared first, because the loop below indexes expected by position. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(t.RecordCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(t.ViewRowCount(), static_cast<int>(expected.size()));
    for (int p : positions) {
        // Positions count from 0 and record numbers from 1, so position 0 is record 1. ViewText
        // takes the 0-based row, and its column 1 is ID_G, the second column of the table.
        t.SetRecNo(p + 1);
        ASSERT_EQ(t.FieldByName("ID_G")->AsString(), expected[static_cast<size_t>(p)]) << "position " << p;
        ASSERT_EQ(t.ViewText(p, 1), expected[static_cast<size_t>(p)]) << "view row " << p;
    }
}

// Both ends and the middle with their neighbours come first, then 200 random positions, so the
// visits jump instead of running in sequence. Positions may repeat. With count 1 the fixed part
// shrinks to three zeros, and with count 0 the result is empty.
std::vector<int> Visits(int count) {
    std::vector<int> v;
    for (int p : {0, count - 1, count / 2, 1, count - 2, count / 2 - 1, count / 2 + 1}) {
        if (p >= 0 && p < count) {
            v.push_back(p);
        }
    }
    // A fixed seed keeps the visits the same on every run, so a failing position can be
    // reproduced.
    std::mt19937 rng(7);
    for (int i = 0; i < 200 && count > 0; ++i) {
        v.push_back(static_cast<int>(rng() % static_cast<unsigned>(count)));
    }
    return v;
}

} // namespace

TEST(Cursor, EveryPathToARowFindsTheSameRow) {
    TempDir dir;
    std::string file = MakeLog(dir);
    // Holes in the rowids make the cursor fetch keys instead of computing them.
    ExecSql(file, "DELETE FROM Kontrol WHERE ID_G % 13 = 0 OR ID_G BETWEEN 2000 AND 2600");
    // The sql has to spell out the order and filter that index and filtered ask of the dataset,
    // with rowid last to settle equal values.
    struct Case {
        const char* name;
        const char* index;
        bool filtered;
        const char* sql;
    };
    // SQLite sorts NULL below every value, so it comes first ascending and last descending, as the
    // case names say. The pattern '%03:00%' matches hour 03 alone, the rows with i % 24 = 3;
    // 13:00:00 does not contain it.
    const Case cases[] = {
        {"table order", "", false, "SELECT ID_G FROM Kontrol ORDER BY rowid"},
        {"by field", "ID_S", false, "SELECT ID_G FROM Kontrol ORDER BY ID_S, rowid"},
        {"by two fields", "Date_take;ID_S", false, "SELECT ID_G FROM Kontrol ORDER BY Date_take, ID_S, rowid"},
        {"filtered", "", true, "SELECT ID_G FROM Kontrol WHERE Date_take LIKE '%03:00%' ORDER BY rowid"},
        {"filtered and ordered", "ID_S", true,
         "SELECT ID_G FROM Kontrol WHERE Date_take LIKE '%03:00%' ORDER BY ID_S, rowid"},
        {"descending, NULL last", "Date_put DESC", false, "SELECT ID_G FROM Kontrol ORDER BY Date_put DESC, rowid"},
        {"one field descending, one ascending with NULL first", "ID_S DESC;Date_put", false,
         "SELECT ID_G FROM Kontrol ORDER BY ID_S DESC, Date_put, rowid"},
        {"filtered and descending", "Date_take DESC", true,
         "SELECT ID_G FROM Kontrol WHERE Date_take LIKE '%03:00%' ORDER BY Date_take DESC, rowid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TADOTable t;
        t.SetConnectionString(BuildConnectionString(file));
        t.SetTableName("Kontrol");
        t.SetIndexFieldNames(c.index);
        // The condition is set in every case and only the filtered flag varies, so the unfiltered
        // cases also show that a condition has no effect while filtering is off.
        t.SetFilterConditions({TFilterCondition::Containing("Date_take", "03:00")});
        t.SetFiltered(c.filtered);
        t.Open();
        std::vector<std::string> expected = Expected(file, c.sql);
        CheckPositions(t, expected, Visits(static_cast<int>(expected.size())));

        // Forward and backward walks step from chunk to chunk.
        std::vector<std::string> forward;
        for (t.First(); !t.Eof(); t.Next()) {
            forward.push_back(t.FieldByName("ID_G")->AsString());
        }
        EXPECT_EQ(forward, expected);
        std::vector<std::string> backward;
        // Collected last row first, then reversed to compare with the same expected list.
        for (t.Last(); !t.Bof(); t.Prior()) {
            backward.push_back(t.FieldByName("ID_G")->AsString());
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, expected);

        // Finding the weapons whose number holds "77" steps through them after the first row, in
        // the order shown.
        std::vector<std::string> found;
        std::vector<std::string> wanted;
        // Starts at 1 because the search begins after the current row, and First has made row 0
        // current: a match there is not found.
        for (size_t i = 1; i < expected.size(); ++i) {
            if (expected[i].find("77") != std::string::npos) {
                wanted.push_back(expected[i]);
            }
        }
        t.First();
        // The size limit ends a search that keeps returning rows. At most one more than wanted is
        // collected, which is enough to make the comparison fail.
        while (t.FindRecord("ID_G", "77", false) == TFindResult::Found && found.size() <= wanted.size()) {
            found.push_back(t.FieldByName("ID_G")->AsString());
        }
        EXPECT_EQ(found, wanted);
    }
}

// One open table goes through each state in turn: rowids without holes, a hole after a delete, a
// row added at the end, then another order in which an edit moves a row. The steps build on each
// other, so their record numbers depend on this sequence.
TEST(Cursor, ChangesKeepPositionsRightWhetherKeysAreDenseOrNot) {
    TempDir dir;
    std::string file = MakeLog(dir);
    TADOTable t;
    t.SetConnectionString(BuildConnectionString(file));
    t.SetTableName("Kontrol");
    t.Open();
    CheckPositions(t, Expected(file, "SELECT ID_G FROM Kontrol ORDER BY rowid"), Visits(kRows));

    t.SetRecNo(1234);
    t.Delete(); // a hole: positions are no longer the rowids
    // The row after the deleted one moves up into record 1234 and becomes current.
    EXPECT_EQ(t.FieldByName("ID_G")->AsString(), "1235");
    CheckPositions(t, Expected(file, "SELECT ID_G FROM Kontrol ORDER BY rowid"), Visits(kRows - 1));

    t.Append();
    t.FieldByName("ID_G")->SetAsString("99999");
    t.Post();
    // 4999 rows were left and the new one sorts last by rowid, so it is record 5000, which equals
    // kRows again.
    EXPECT_EQ(t.RecNo(), kRows);
    EXPECT_EQ(t.FieldByName("ID_G")->AsString(), "99999");

    t.SetIndexFieldNames("ID_G");
    t.SetRecNo(100);
    t.Edit();
    t.FieldByName("ID_G")->SetAsString("0"); // moves to the front in this order
    t.Post();
    // The edited row keeps its rowid, but 0 is below every other ID_G, so the dataset has to
    // follow it from record 100 to record 1.
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(t.FieldByName("ID_G")->AsString(), "0");
    CheckPositions(t, Expected(file, "SELECT ID_G FROM Kontrol ORDER BY ID_G, rowid"), Visits(kRows));
}

TEST(Cursor, CachesStayBounded) {
    TempDir dir;
    std::string file = MakeLog(dir);
    // Removes 1666 of the 5000 rows and leaves 3334, with holes throughout the rowids.
    ExecSql(file, "DELETE FROM Kontrol WHERE ID_G % 3 = 0");
    auto source = arsenal::data::OpenConnection(file)->OpenTable("Kontrol");
    // The test needs calls that belong to KeysetCursor itself. The pointer is borrowed, and source
    // keeps ownership.
    auto* cursor = dynamic_cast<KeysetCursor*>(source.get());
    ASSERT_NE(cursor, nullptr);
    std::vector<std::string> expected = Expected(file, "SELECT ID_G FROM Kontrol ORDER BY rowid");
    ASSERT_EQ(cursor->RowCount(), static_cast<std::int64_t>(expected.size()));
    // Far more rows than the caches hold, read twice in a scattered order.
    std::mt19937 rng(11);
    // That makes 3 * 3334 = 10002 reads at random positions, repeats included.
    for (std::int64_t i = 0; i < 3 * cursor->RowCount(); ++i) {
        std::int64_t p = static_cast<std::int64_t>(rng() % static_cast<unsigned>(cursor->RowCount()));
        ASSERT_EQ(arsenal::data::DisplayText(ftInteger, cursor->RowAt(p)[1]), expected[static_cast<size_t>(p)]);
        // Key and position must be inverses: the key read at p has to lead back to p.
        ASSERT_EQ(cursor->PositionOf(cursor->KeyAt(p)), p);
        // The limits are checked after each read and not just at the end, so a cache that
        // overshoots and shrinks later is caught too.
        ASSERT_LE(cursor->CachedKeys(), KeysetCursor::kMaxChunks * KeysetCursor::kChunkSize);
        ASSERT_LE(cursor->CachedRows(), KeysetCursor::kMaxPages * KeysetCursor::kPageSize);
    }
    // Without this, a cursor that cached nothing would pass the upper limits.
    EXPECT_GT(cursor->CachedRows(), 0u);
}
