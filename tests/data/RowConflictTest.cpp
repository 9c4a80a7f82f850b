// What the file's engine adds to the engine's contract on rows changed meanwhile
// (EngineContractTest.cpp): a table without a key of its own is told apart by its rowid, the key
// read with a row is written though other rows moved, and values of every kind SQLite keeps compare
// equal when posted again. Checked through a second connection.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

namespace {

// Every call makes a dataset with a connection string of its own, already open on its first
// reading of the table.
std::unique_ptr<TADOTable> OpenTable(const std::string& file, const std::string& table) {
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(BuildConnectionString(file));
    t->SetTableName(table);
    t->Open();
    return t;
}

} // namespace

// A log row has no key of its own: the file's rowid, read with the row, tells it apart. Another
// program's change to it is refused as on any table, and after a refresh the clerk's edit is stored.
TEST(RowConflict, ALogRowChangedByAnotherProgramIsRefusedByItsRowid) {
    TempDir dir;
    const std::string file = MakeRegister(dir);
    auto t = OpenTable(file, "Kontrol");
    t->SetRecNo(2);
    t->Edit();
    t->FieldByName("Date_put")->SetAsString("02.03.2026 21:00");
    Connection(file).Exec("UPDATE Kontrol SET Date_put = '2026-03-03 09:00:00' WHERE rowid = 2");
    const std::optional<EDatabaseError> e = ErrorOf([&] { t->Post(); });
    ASSERT_TRUE(e) << "not refused";
    EXPECT_EQ(e->GetKind(), EDatabaseError::Kind::RowChanged);
    EXPECT_NE(std::string(e->what()).find("изменила другая программа"), std::string::npos) << e->what();
    EXPECT_NE(std::string(e->what()).find("\"Kontrol\""), std::string::npos) << e->what();
    EXPECT_EQ(QueryOne(file, "SELECT Date_put FROM Kontrol WHERE rowid = 2"), "2026-03-03 09:00:00");
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName("Date_put")->AsString(), "02.03.2026 21:00:00");

    t->Cancel();
    t->Refresh();
    t->Edit();
    t->FieldByName("Date_put")->SetAsString("02.03.2026 21:00");
    t->Post();
    EXPECT_EQ(QueryOne(file, "SELECT Date_put FROM Kontrol WHERE rowid = 2"), "2026-03-02 21:00:00");
}

// Another program changes the table's columns while it is open: a refresh takes the new fields.
TEST(RowConflict, AnotherProgramsChangeToTheColumnsIsTakenByRefresh) {
    TempDir dir;
    const std::string file = MakeRegister(dir);
    auto t = OpenTable(file, "Sotrudniki");
    t->SetRecNo(2);
    ASSERT_NE(t->FindField("License"), nullptr);
    Connection(file).Exec("ALTER TABLE Sotrudniki DROP COLUMN License; ALTER TABLE Sotrudniki ADD COLUMN Rank TEXT");
    t->Refresh();
    EXPECT_EQ(t->FindField("License"), nullptr);
    ASSERT_NE(t->FindField("Rank"), nullptr);
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->FieldByName("FIO")->AsString(), "Петрова Ольга Сергеевна");
    t->Edit();
    t->FieldByName("Rank")->SetAsString("старший");
    t->Post();
    EXPECT_EQ(QueryOne(file, "SELECT Rank FROM Sotrudniki WHERE ID_S = 2"), "старший");
}

TEST(RowConflict, TheKeyReadWithTheRowIsWrittenThoughOtherRowsMoved) {
    TempDir dir;
    std::string file = MakeRegister(dir);
    auto t = OpenTable(file, "Kontrol");
    t->SetRecNo(2); // rowid 2
    t->Edit();
    t->FieldByName("Date_put")->SetAsString("02.03.2026 21:00");
    // Another program removes the row before it and adds one: every position has moved.
    Connection(file).Exec("DELETE FROM Kontrol WHERE rowid = 1;"
                          "INSERT INTO Kontrol VALUES (3, 3, '2026-03-04 08:00:00', NULL)");
    // The edited row, rowid 2, was second and is now first, and rowid 3 stands in its old place. A
    // post that went by position would write the date into the other program's new row.
    t->Post();
    EXPECT_EQ(QueryRows(file, "SELECT rowid, Date_put FROM Kontrol ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{"2", "2026-03-02 21:00:00"}, {"3", "<null>"}}));
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "2");
}

TEST(RowConflict, RowsHoldingValuesOfEveryKindPostAndKeepTheirValues) {
    TempDir dir;
    std::string file = dir.Path("kinds.db");
    // Only name is edited, but the check for a conflict must also find the other values unchanged.
    // A value that loses something on the way, such as 0.1 cut short, the largest and smallest
    // 64-bit integers taken as reals, or empty text taken for NULL, could make an untouched row
    // look changed. The NUMERIC column stores '12.50' as a number and 'abc' as text.
    ExecSql(file, "CREATE TABLE t (name TEXT, r REAL, big INTEGER, blob BLOB, empty TEXT, spaced TEXT, n NUMERIC);"
                  "INSERT INTO t VALUES ('a', 0.1, 9223372036854775807, x'00ff10', '', ' x ', '12.50');"
                  "INSERT INTO t VALUES ('b', -1e300, -9223372036854775808, x'', NULL, 'y', 'abc');");
    // quote() writes a value as an SQL literal, so empty text and NULL come out differently, as do
    // a number and a text.
    const auto before = QueryRows(file, "SELECT quote(r), big, hex(blob), quote(empty), spaced, quote(n) FROM t");
    auto t = OpenTable(file, "t");
    for (t->First(); !t->Eof(); t->Next()) {
        t->Edit();
        t->FieldByName("name")->SetAsString(t->FieldByName("name")->AsString() + "2");
        t->Post();
    }
    EXPECT_EQ(QueryRows(file, "SELECT name FROM t ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{"a2"}, {"b2"}}));
    EXPECT_EQ(QueryRows(file, "SELECT quote(r), big, hex(blob), quote(empty), spaced, quote(n) FROM t"), before);
    t->First();
    t->Delete();
    // After the first delete the remaining row becomes the current one, so a second call without
    // any move empties the table.
    t->Delete();
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM t"), "0");
}
