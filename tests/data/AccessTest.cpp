// The Access fixtures read through libmdb: tables, columns in order, values and dates as text,
// and no way to change them.

#include "Fixtures.h"
#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

namespace {

// Gives every row as text, with the fields in table order, so callers can index by row and column.
// It moves the cursor and leaves the data set at its end.
std::vector<std::vector<std::string>> ReadAll(TDataSet& t) {
    std::vector<std::vector<std::string>> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < t.FieldCount(); ++i) {
            row.push_back(t.Fields(i)->AsString());
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Covers years from 632 to 9999, and opens the table under a lower-case name although the file
// spells it DateTest.
TEST(Access, Jet4DatesReadAcrossTheWholeRange) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    TempDir dir;
    std::string file = CopyFixture(dir, "DateTestDatabase.mdb");
    TADOTable t;
    t.SetConnectionString(BuildConnectionString(file));
    t.SetTableName("datetest");
    t.Open();
    std::vector<std::string> names;
    for (int i = 0; i < t.FieldCount(); ++i) {
        names.push_back(t.Fields(i)->FieldName());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"}));
    EXPECT_EQ(t.FieldByName("DateCol")->DataType(), ftDateTime);
    EXPECT_EQ(t.FieldByName("IDCol")->DataType(), ftInteger);
    EXPECT_EQ(t.FieldByName("ShortTextCol")->Size(), 255);
    auto rows = ReadAll(t);
    ASSERT_EQ(rows.size(), 6u);
    // RecordCount has to agree with the rows actually walked through.
    ASSERT_EQ(t.RecordCount(), 6);
    // Each entry starts with the row's IDCol, followed by the three date columns. Midnight values
    // are shown as a date alone.
    const std::vector<std::string> dates[] = {
        {"1", "02.12.2021", "02.12.2021", "02.12.2021"},
        {"2", "01.01.9999", "01.01.9999", "01.01.9999"},
        {"3", "01.01.1898", "01.01.1899", "01.01.1900"},
        {"4", "01.01.0632", "01.01.0633", "01.01.0634"},
    };
    for (const auto& expected : dates) {
        // Turns the IDCol into a zero-based row, so "4" looks at rows[3]. This expects the rows in
        // IDCol order, which the comparison below confirms, since the IDCol is its first element.
        size_t r = static_cast<size_t>(std::stoi(expected[0]) - 1);
        SCOPED_TRACE(r);
        EXPECT_EQ(std::vector<std::string>(rows[r].begin(), rows[r].begin() + 4), expected);
    }
    // Column 4 is LongTextCol and column 5 is ShortTextCol, as in the list of names checked above.
    EXPECT_EQ(rows[1][4], "Year 9999");
    EXPECT_EQ(rows[3][5], "Pre-1000 years");
    EXPECT_EQ(rows[5][4], "New line\r\nin field");
}

// After the reading checks, tries each way of changing the table and compares the file's bytes at
// the end.
TEST(Access, AceTableWithABlankInItsNameReadsAndRefusesWriting) {
    ARSENAL_REQUIRE_FIXTURE("ASampleDatabase.accdb");
    TempDir dir;
    std::string file = CopyFixture(dir, "ASampleDatabase.accdb");
    std::string before = ReadBytes(file);
    TADOTable t;
    t.SetName("ADOTable1");
    t.SetConnectionString(BuildConnectionString(file));
    t.SetTableName("Asset Items");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 65);
    EXPECT_EQ(t.FieldCount(), 13);
    EXPECT_EQ(t.Fields(0)->FieldName(), "Asset No");
    EXPECT_EQ(t.Fields(12)->FieldName(), "Comments");
    EXPECT_EQ(t.FieldByName("Asset No")->AsString(), "30050");
    EXPECT_EQ(t.FieldByName("Make")->AsString(), "GEO Rocket");
    EXPECT_EQ(t.FieldByName("Acquired")->AsString(), "02.09.1997");
    EXPECT_EQ(t.FieldByName("Cost")->AsString(), "1995.5");
    EXPECT_EQ(t.FieldByName("Warranty")->AsString(), "12");
    EXPECT_TRUE(t.FieldByName("Comments")->IsNull());
    t.Last();
    EXPECT_EQ(t.RecNo(), 65);

    EXPECT_FALSE(t.CanModify());
    // The four methods share one signature, so they can be called through member pointers. Each
    // must raise an error that says read-only and names the file, and must leave the table
    // browsing so that the next one starts from the same state.
    for (auto op : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Append, &TDataSet::Delete}) {
        try {
            (t.*op)();
            ADD_FAILURE() << "allowed";
        } catch (const EDatabaseError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("только для чтения"), std::string::npos) << m;
            EXPECT_NE(m.find(file), std::string::npos) << m;
        }
        EXPECT_EQ(t.State(), dsBrowse);
    }
    // Assigning a field directly is refused too, without any call to Edit before it.
    EXPECT_THROW(t.FieldByName("Make")->SetAsString("x"), EDatabaseError);
    t.Close();
    EXPECT_EQ(ReadBytes(file), before);
}

TEST(Access, QueriesRunOverTheAccessTables) {
    ARSENAL_REQUIRE_FIXTURE("ASampleDatabase.accdb");
    TempDir dir;
    std::string file = CopyFixture(dir, "ASampleDatabase.accdb");
    TADODataSet q;
    q.SetConnectionString(BuildConnectionString(file));
    q.SetCommandText("SELECT \"Asset No\", Make FROM \"Asset Items\" WHERE Make = :make");
    q.Parameters().ParamByName("make").SetValue("GEO Blast");
    q.Open();
    // With no rows the loop below would pass without checking anything.
    EXPECT_GT(q.RecordCount(), 0);
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName("Make")->AsString(), "GEO Blast");
    }
    TADODataSet missing;
    missing.SetConnectionString(BuildConnectionString(file));
    missing.SetCommandText("SELECT * FROM Guns");
    // A table the file does not have is reported at Open; setting the command text raises nothing.
    EXPECT_THROW(missing.Open(), EDatabaseError);
}

// Damages one data page and expects Open to fail instead of giving a shorter table.
TEST(Access, RowsLostToADamagedPageAreReportedNotDropped) {
    ARSENAL_REQUIRE_FIXTURE("ASampleDatabase.accdb");
    TempDir dir;
    std::string file = CopyFixture(dir, "ASampleDatabase.accdb");
    std::string bytes = ReadBytes(file);
    // In this file page 42 holds the definition of "Asset Items"; a data page (01 01) names its
    // table's definition page at offset 4. Blank the first data page of that table.
    const size_t page = 4096;
    bool blanked = false;
    // The scan starts at the second page and stops after the first match, so exactly one page is
    // blanked.
    for (size_t p = page; p + page <= bytes.size() && !blanked; p += page) {
        // Joins two bytes, low byte first: 2A 00 gives 42. The test below also wants the next two
        // bytes to be zero, so a larger number with the same low half does not match.
        unsigned owner = static_cast<unsigned char>(bytes[p + 4]) | static_cast<unsigned char>(bytes[p + 5]) << 8;
        if (bytes[p] == 1 && bytes[p + 1] == 1 && owner == 42 && bytes[p + 6] == 0 && bytes[p + 7] == 0) {
            // The zeros fill exactly one page, so the file's length and the places of the other
            // pages stay the same.
            bytes.replace(p, page, std::string(page, '\0'));
            blanked = true;
        }
    }
    ASSERT_TRUE(blanked);
    WriteBytes(file, bytes);
    TADOTable t;
    t.SetConnectionString(BuildConnectionString(file));
    t.SetTableName("Asset Items");
    try {
        t.Open();
        ADD_FAILURE() << "opened with " << t.RecordCount() << " rows";
    } catch (const EDatabaseError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("повреждён"), std::string::npos) << m;
        // The message has to give the full number of rows, 65, although the rows of the blanked
        // page can no longer be read.
        EXPECT_NE(m.find("из 65"), std::string::npos) << m;
    }
    // Even a failed opening leaves the file's bytes as they were.
    EXPECT_EQ(ReadBytes(file), bytes);
}
