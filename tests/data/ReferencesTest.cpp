// What refers to what in a file, and the lookups of the names behind the numbers: declared
// references, the register's own where a file declares none, the names of the rows asked, the
// rows a typed part of a name matches, and the refusal of a number no row has. Each on real
// files; the Access file's relationships through its copy in the engine.

#include "data/References.h"
#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/DatabaseError.h"
#include "data/Engine.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using arsenal::data::FindReferences;
using arsenal::data::OpenConnection;
using arsenal::data::Reference;
using arsenal::data::ReferenceChoice;
using arsenal::data::ReferenceLookup;
using arsenal::test::MakeRegister;
using arsenal::test::RegisterRows;
using arsenal::test::TempDir;

namespace {

// "field -> table.key (names)" for each reference, to compare whole lists at once.
std::vector<std::string> Described(const std::vector<Reference>& references) {
    std::vector<std::string> out;
    for (const Reference& r : references) {
        std::string names;
        for (const std::string& n : r.names) {
            names += (names.empty() ? "" : ", ") + n;
        }
        out.push_back(r.field + " -> " + r.table + "." + r.key + " (" + names + ")");
    }
    return out;
}

std::vector<std::string> Keys(const std::vector<ReferenceChoice>& choices) {
    std::vector<std::string> keys;
    for (const ReferenceChoice& c : choices) {
        keys.push_back(c.key + " " + c.name);
    }
    return keys;
}

class ReferencesTest : public ::testing::Test {
protected:
    ReferenceLookup Lookup(const std::string& file, const std::string& table, const std::string& field) {
        auto connection = OpenConnection(file);
        for (Reference& r : FindReferences(*connection, connection->ResolveTable(table))) {
            if (r.field == field) {
                return ReferenceLookup(connection, r);
            }
        }
        ADD_FAILURE() << table << "." << field << " refers to nothing";
        return ReferenceLookup(connection, Reference{});
    }
    TempDir dir_;
};

TEST_F(ReferencesTest, TheFileSaysWhatRefersToWhatElseTheRegisterDoes) {
    struct Case {
        const char* what;
        std::string file;
        const char* table;
        std::vector<std::string> references;
    };
    const std::string declared = MakeRegister(dir_, "declared.mdb", RegisterRows::Engine);
    const std::string none = MakeRegister(dir_, "none.mdb", RegisterRows::Windows);
    // Declared references win: here the log refers to a table of its own, and the register's
    // tables by other names than the usual ones.
    const std::string other = dir_.Path("other.mdb");
    arsenal::test::ExecSql(other, "CREATE TABLE Staff (Nr INTEGER PRIMARY KEY, Surname TEXT, Code TEXT);"
                                  "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT);"
                                  "CREATE TABLE Kontrol (ID_S INTEGER REFERENCES Staff, ID_G INTEGER,"
                                  " Date_take DATETIME);"
                                  "CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, ID_S INTEGER);");
    const Case cases[] = {
        {"declared",
         declared,
         "Kontrol",
         {"ID_S -> Sotrudniki.ID_S (FIO)", "ID_G -> Guns.ID_G (Model_guns, №_Identifick)"}},
        {"declared", declared, "Guns", {"ID_S -> Sotrudniki.ID_S (FIO)"}},
        {"declared", declared, "Sotrudniki", {}},
        {"none declared",
         none,
         "Kontrol",
         {"ID_S -> Sotrudniki.ID_S (FIO)", "ID_G -> Guns.ID_G (Model_guns, №_Identifick)"}},
        {"none declared", none, "guns", {"ID_S -> Sotrudniki.ID_S (FIO)"}},
        // The declared one only; Guns lacks its names, so only the key shows.
        {"other", other, "Kontrol", {"ID_S -> Staff.Nr (Surname)"}},
        {"other", other, "Guns", {"ID_S -> Sotrudniki.ID_S (FIO)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.table);
        auto connection = OpenConnection(c.file);
        EXPECT_EQ(Described(FindReferences(*connection, connection->ResolveTable(c.table))), c.references);
    }
}

// A file without the table the register's reference needs gets none for it.
TEST_F(ReferencesTest, TheRegistersReferencesNeedTheTablesAndFields) {
    const std::string file = dir_.Path("log.mdb");
    arsenal::test::ExecSql(file, "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME);"
                                 "CREATE TABLE Guns (Nr INTEGER PRIMARY KEY, Model_guns TEXT);");
    auto connection = OpenConnection(file);
    EXPECT_TRUE(FindReferences(*connection, "Kontrol").empty());
}

TEST_F(ReferencesTest, NamesAreReadForTheKeysAskedOnly) {
    const std::string file = MakeRegister(dir_, "chop.mdb", RegisterRows::Engine);
    ReferenceLookup guns = Lookup(file, "Kontrol", "ID_G");
    EXPECT_EQ(guns.Names({"2", "9", "1", "x"}),
              (std::map<std::string, std::string>{{"1", "ИЖ-71, ИЛ 001"}, {"2", "МР-133, ИЛ 002"}}));
    ReferenceLookup staff = Lookup(file, "Kontrol", "ID_S");
    EXPECT_EQ(staff.Names({"3"}), (std::map<std::string, std::string>{{"3", "Сидоров Пётр Ильич"}}));
    EXPECT_TRUE(staff.Names({}).empty());

    // More keys than one statement asks for.
    std::vector<std::string> many;
    for (int i = 0; i < 200; ++i) {
        many.push_back(std::to_string(i % 5));
    }
    EXPECT_EQ(staff.Names(many).size(), 3u);
}

TEST_F(ReferencesTest, TypedTextMatchesAnyPartOfTheNameAndANumberItsRowFirst) {
    const std::string file = MakeRegister(dir_, "chop.mdb", RegisterRows::Searches);
    ReferenceLookup staff = Lookup(file, "Kontrol", "ID_S");
    struct Case {
        const char* typed;
        int limit;
        std::vector<std::string> rows; // "key name", in order
    };
    const Case cases[] = {
        // Case, ё and е, any part of the name; in the order of the names.
        {"иван", 10, {"1 Иванов Иван Иванович", "7 Иванов_Сергей", "3 ИВАНОВА Мария"}},
        {"ПЁТР", 10, {"6 O'Brien Пётр", "2 Петров Пётр Петрович"}},
        {"петр", 10, {"6 O'Brien Пётр", "2 Петров Пётр Петрович"}},
        // %, _ and quotes stand for themselves.
        {"100%", 10, {"5 Сидоров 100% надёжный"}},
        {"в_с", 10, {"7 Иванов_Сергей"}},
        {"o'b", 10, {"6 O'Brien Пётр"}},
        // Words in any order, each somewhere in the name.
        {"петрович пётр", 10, {"2 Петров Пётр Петрович"}},
        {"мария  иванова", 10, {"3 ИВАНОВА Мария"}},
        // A number is its row.
        {"2", 10, {"2 Петров Пётр Петрович"}},
        {"ничего", 10, {}},
        {"", 2, {"6 O'Brien Пётр", "4 Smith John"}},
        {" , ", 2, {"6 O'Brien Пётр", "4 Smith John"}},
        {"и", 2, {"1 Иванов Иван Иванович", "7 Иванов_Сергей"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Keys(staff.Matching(c.typed, c.limit)), c.rows);
    }

    // A weapon by its model or by its number; a number that is a key comes first.
    ReferenceLookup guns = Lookup(file, "Kontrol", "ID_G");
    EXPECT_EQ(Keys(guns.Matching("пм", 10)), (std::vector<std::string>{"1 ПМ, ГА 1001", "2 ПМ, ГА 1002"}));
    EXPECT_EQ(Keys(guns.Matching("2001", 10)), (std::vector<std::string>{"3 ИЖ-71, ИЖ 2001"}));
    // Words of the model and of the number, as the list shows the name.
    EXPECT_EQ(Keys(guns.Matching("пм 1002", 10)), (std::vector<std::string>{"2 ПМ, ГА 1002"}));
    EXPECT_EQ(Keys(guns.Matching("пм, га 1001", 10)), (std::vector<std::string>{"1 ПМ, ГА 1001"}));
    EXPECT_TRUE(guns.Matching("пм 2001", 10).empty());
    // A weapon without a model is named by its number.
    EXPECT_EQ(Keys(guns.Matching("4", 10)),
              (std::vector<std::string>{"4 O'Neil-9, ON 3001", "6 ХХ 4002", "5 ХХ 4001"}));
}

TEST_F(ReferencesTest, ANumberNoRowHasIsRefusedNamingTheTable) {
    const std::string file = MakeRegister(dir_, "chop.mdb", RegisterRows::Windows);
    ReferenceLookup guns = Lookup(file, "Kontrol", "ID_G");
    EXPECT_NO_THROW(guns.Check("ID_G", "10"));
    try {
        guns.Check("ID_G", "99");
        FAIL() << "99 taken";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Поле \"ID_G\" может ссылаться только на строку таблицы \"Guns\", а строки с ID_G "
                                   "= 99 в ней нет.");
    }

    // The same through the table's field, as the grid and the record editor write it.
    TADOTable table;
    table.SetConnectionString(arsenal::data::BuildConnectionString(file));
    table.SetTableName("Kontrol");
    table.Open();
    table.Edit();
    EXPECT_THROW(table.FieldByName("ID_S")->SetAsString("4"), EDatabaseError);
    EXPECT_EQ(table.FieldByName("ID_S")->AsString(), "1");
    table.FieldByName("ID_S")->SetAsString("3");
    table.FieldByName("ID_G")->SetAsString("");
    table.Post();
    EXPECT_EQ(arsenal::test::QueryOne(file, "SELECT ID_S || '/' || ifnull(ID_G, '-') FROM Kontrol"), "3/-");
}

// An Access file's enforced relationships come with its copy in the engine.
TEST_F(ReferencesTest, AnAccessFilesRelationshipsSayWhatRefersToWhat) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    const std::string file = arsenal::test::CopyFixture(dir_, "nwind.mdb");
    auto connection = OpenConnection(file);
    const std::vector<std::string> orders = Described(FindReferences(*connection, connection->ResolveTable("Orders")));
    EXPECT_NE(std::find(orders.begin(), orders.end(), "EmployeeID -> Employees.EmployeeID (LastName)"), orders.end())
        << ::testing::PrintToString(orders);
    ReferenceLookup employees(connection, [&] {
        for (Reference& r : FindReferences(*connection, connection->ResolveTable("Orders"))) {
            if (r.field == "EmployeeID") {
                return r;
            }
        }
        return Reference{};
    }());
    EXPECT_EQ(employees.Names({"1"}), (std::map<std::string, std::string>{{"1", "Davolio"}}));
}

} // namespace
