// Another program changes or deletes a row while the clerk has it on screen: the clerk's post or
// delete is refused, nothing of the other program's work is overwritten, the clerk's typing is
// kept, and after a refresh the row can be edited again. Checked through a second connection.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>
#include <memory>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

namespace {

std::unique_ptr<TADOTable> OpenTable(const std::string& file, const std::string& table) {
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(BuildConnectionString(file));
    t->SetTableName(table);
    t->Open();
    return t;
}

struct Conflict {
    const char* name;
    const char* table;
    int recNo;
    const char* other; // what another program does meanwhile
    // The clerk's edit (a field and its text); no field: the clerk deletes the row.
    const char* field;
    const char* text;
    const char* fragment; // in the refusal
    const char* check;    // what the file holds afterwards, the other program's work kept
    const char* expected;
};

void PrintTo(const Conflict& c, std::ostream* os) {
    *os << c.name;
}

const Conflict kConflicts[] = {
    {"the same field changed", "Sotrudniki", 2, "UPDATE Sotrudniki SET Telefon = '999' WHERE ID_S = 2", "Telefon",
     "111", "изменила другая программа", "SELECT Telefon FROM Sotrudniki WHERE ID_S = 2", "999"},
    {"the same empty field filled", "Sotrudniki", 3, "UPDATE Sotrudniki SET Adress = 'г. Тверь' WHERE ID_S = 3",
     "Adress", "г. Клин", "изменила другая программа",
     "SELECT ifnull(Telefon, '-') || ' ' || Adress FROM Sotrudniki WHERE ID_S = 3", "- г. Тверь"},
    {"the row deleted", "Guns", 3, "DELETE FROM Guns WHERE ID_G = 3", "Model_guns", "ТОЗ-34",
     "удалила другая программа", "SELECT count(*) FROM Guns WHERE Model_guns = 'ТОЗ-34'", "0"},
    {"a changed row deleted by the clerk", "Sotrudniki", 3, "UPDATE Sotrudniki SET Telefon = '5' WHERE ID_S = 3",
     nullptr, nullptr, "изменила другая программа", "SELECT Telefon FROM Sotrudniki WHERE ID_S = 3", "5"},
    {"a deleted row deleted by the clerk", "Guns", 3, "DELETE FROM Guns WHERE ID_G = 3", nullptr, nullptr,
     "удалила другая программа", "SELECT count(*) FROM Guns", "2"},
    {"a log row changed, no key of its own", "Kontrol", 2,
     "UPDATE Kontrol SET Date_put = '2026-03-03 09:00:00' WHERE rowid = 2", "Date_put", "02.03.2026 21:00",
     "изменила другая программа", "SELECT Date_put FROM Kontrol WHERE rowid = 2", "2026-03-03 09:00:00"},
};

class RowConflictTest : public ::testing::TestWithParam<Conflict> {
protected:
    void SetUp() override { file = MakeRegister(dir); }
    TempDir dir;
    std::string file;
};

} // namespace

TEST_P(RowConflictTest, IsRefusedAndOverwritesNothing) {
    const Conflict& c = GetParam();
    auto t = OpenTable(file, c.table);
    t->SetRecNo(c.recNo);
    t->Fields(0)->AsString(); // the row is on the clerk's screen
    if (c.field) {
        t->Edit();
        t->FieldByName(c.field)->SetAsString(c.text);
    }
    const std::string typed = c.field ? t->FieldByName(c.field)->AsString() : "";
    Connection(file).Exec(c.other);

    std::string message;
    try {
        if (c.field) {
            t->Post();
        } else {
            t->Delete();
        }
        ADD_FAILURE() << "not refused";
    } catch (const EDatabaseError& e) {
        message = e.what();
        EXPECT_EQ(e.GetKind(), EDatabaseError::Kind::RowChanged);
    }
    EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("\"") + c.table + "\""), std::string::npos) << message;
    EXPECT_EQ(QueryOne(file, c.check), c.expected);
    if (c.field) {
        EXPECT_EQ(t->State(), dsEdit);
        EXPECT_TRUE(t->Modified());
        EXPECT_EQ(t->FieldByName(c.field)->AsString(), typed);
    } else {
        EXPECT_EQ(t->State(), dsBrowse);
    }
}

INSTANTIATE_TEST_SUITE_P(Conflicts, RowConflictTest, ::testing::ValuesIn(kConflicts),
                         [](const ::testing::TestParamInfo<Conflict>& param) {
                             std::string name;
                             for (const char* ch = param.param.name; *ch; ++ch) {
                                 name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
                             }
                             return name;
                         });

TEST(RowConflict, AfterARefreshTheChangedRowIsEditedAgain) {
    for (const Conflict& c : kConflicts) {
        if (!c.field || std::string(c.other).rfind("UPDATE", 0) != 0) {
            continue; // nothing left to edit again
        }
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = MakeRegister(dir);
        auto t = OpenTable(file, c.table);
        t->SetRecNo(c.recNo);
        t->Edit();
        t->FieldByName(c.field)->SetAsString(c.text);
        Connection(file).Exec(c.other);
        EXPECT_THROW(t->Post(), EDatabaseError);
        t->Cancel();
        t->Refresh();
        t->Edit();
        t->FieldByName(c.field)->SetAsString(c.text);
        const std::string typed = t->FieldByName(c.field)->AsString();
        t->Post();
        EXPECT_EQ(t->State(), dsBrowse);
        EXPECT_EQ(t->FieldByName(c.field)->AsString(), typed); // read back from the file
    }
}

// Only what the post changes is compared: another program's change to another field of the row
// is kept beside the clerk's, neither overwriting the other.
TEST(RowConflict, AnotherProgramsChangeToAnotherFieldIsNoConflict) {
    struct Case {
        const char* name;
        int recNo;
        const char* other;
        const char* field;
        const char* text;
        const char* check;
        const char* expected;
    };
    const Case cases[] = {
        {"a phone changed, the name corrected", 2, "UPDATE Sotrudniki SET Telefon = '999' WHERE ID_S = 2", "FIO",
         "Петрова Ольга Семёновна", "SELECT FIO || ' ' || Telefon FROM Sotrudniki WHERE ID_S = 2",
         "Петрова Ольга Семёновна 999"},
        {"an empty field filled, another filled", 3, "UPDATE Sotrudniki SET Telefon = '5' WHERE ID_S = 3", "Adress",
         "г. Клин", "SELECT Telefon || ' ' || Adress FROM Sotrudniki WHERE ID_S = 3", "5 г. Клин"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = MakeRegister(dir);
        auto t = OpenTable(file, "Sotrudniki");
        t->SetRecNo(c.recNo);
        t->Edit();
        t->FieldByName(c.field)->SetAsString(c.text);
        Connection(file).Exec(c.other);
        t->Post();
        EXPECT_EQ(t->State(), dsBrowse);
        EXPECT_EQ(QueryOne(file, c.check), c.expected);
    }
}

// The clerk's change refused because another program changed the same field: the refusal tells
// what is stored now, the typed value stays, the other fields show what is stored; posting again
// keeps what was typed, cancelling keeps what is stored.
TEST(RowConflict, ARefusedEditShowsTheStoredRowAndKeepsOrDropsWhatWasTyped) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        TempDir dir;
        const std::string file = MakeRegister(dir);
        auto t = OpenTable(file, "Sotrudniki");
        t->SetRecNo(2);
        t->Edit();
        t->FieldByName("FIO")->SetAsString("Петрова Ольга Семёновна");
        Connection(file).Exec("UPDATE Sotrudniki SET FIO = 'Петрова-Иванова О. С.', Telefon = '999' WHERE ID_S = 2");
        const std::string refusal = ErrorMessage([&] { t->Post(); });
        EXPECT_NE(refusal.find("изменила другая программа"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("в поле \"FIO\" — \"Петрова-Иванова О. С.\""), std::string::npos) << refusal;
        EXPECT_EQ(t->State(), dsEdit);
        EXPECT_EQ(t->FieldByName("FIO")->AsString(), "Петрова Ольга Семёновна");
        EXPECT_EQ(t->FieldByName("Telefon")->AsString(), "999");
        if (keep) {
            t->Post();
            EXPECT_EQ(QueryOne(file, "SELECT FIO || ' ' || Telefon FROM Sotrudniki WHERE ID_S = 2"),
                      "Петрова Ольга Семёновна 999");
        } else {
            t->Cancel();
            EXPECT_EQ(t->FieldByName("FIO")->AsString(), "Петрова-Иванова О. С.") << "shown as stored, no refresh";
            EXPECT_EQ(QueryOne(file, "SELECT FIO FROM Sotrudniki WHERE ID_S = 2"), "Петрова-Иванова О. С.");
        }
        EXPECT_EQ(t->State(), dsBrowse);
    }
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
    t->Post();
    EXPECT_EQ(QueryRows(file, "SELECT rowid, Date_put FROM Kontrol ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{"2", "2026-03-02 21:00:00"}, {"3", "<null>"}}));
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "2");
}

TEST(RowConflict, RowsHoldingValuesOfEveryKindPostAndKeepTheirValues) {
    TempDir dir;
    std::string file = dir.Path("kinds.db");
    ExecSql(file, "CREATE TABLE t (name TEXT, r REAL, big INTEGER, blob BLOB, empty TEXT, spaced TEXT, n NUMERIC);"
                  "INSERT INTO t VALUES ('a', 0.1, 9223372036854775807, x'00ff10', '', ' x ', '12.50');"
                  "INSERT INTO t VALUES ('b', -1e300, -9223372036854775808, x'', NULL, 'y', 'abc');");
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
    t->Delete();
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM t"), "0");
}
