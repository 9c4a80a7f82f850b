// The Access fixtures copied into new SQLite registers: compared value by value with what the
// Access reader shows, their shape checked through a connection of the test's own, and the
// Access file's bytes unchanged. Text outside the Basic Multilingual Plane and Jet 3 text in the
// file's own code page, made by patching the fixtures' bytes as the file format lays them out.

#include "FileChecks.h"
#include "Fixtures.h"
#include "ShownTable.h"
#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/import/CopyRegisterFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using arsenal::data::BuildConnectionString;
using arsenal::data::CopyRegisterFile;
using namespace arsenal::test;

namespace {

// Lists the copy's tables in the order of their rows in `sqlite_schema`, which in a newly written
// file is the order they were created in. Nothing is filtered out, so a helper table left in the
// copy would break the exact comparison with the expected list.
std::vector<std::string> Tables(const std::string& sqlite) {
    std::vector<std::string> names;
    for (const auto& row : QueryRows(sqlite, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY rowid")) {
        names.push_back(row[0]);
    }
    return names;
}

// Replaces every occurrence of `from` by `to` (of the same length); how many there were.
int Patch(std::string& bytes, const std::string& from, const std::string& to) {
    // Equal lengths keep all later bytes of the file at their offsets, so nothing that points into
    // the file has to change. A mismatch is reported but does not stop the function. The two
    // strings must not both be empty: `find` would then return the same position forever.
    EXPECT_EQ(from.size(), to.size());
    int count = 0;
    // The search resumes behind the bytes just written, so a `to` that contains `from` is not
    // patched a second time.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
        bytes.replace(at, to.size(), to);
        ++count;
    }
    return count;
}

// Writes each UTF-16 unit low byte first, with no byte order mark. A character outside the Basic
// Multilingual Plane is already two units in the argument: U+1F60A is D83D DE0A and becomes the
// bytes 3D D8 0A DE.
std::string Utf16(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace

TEST(AccessCopy, EveryFixtureCopiesAsTheReaderShowsIt) {
    // Puts bare query names into the wording the copier reports them in, so "Invoices" becomes
    // `запрос "Invoices"`.
    auto queries = [](std::vector<std::string> names) {
        for (std::string& name : names) {
            name = "запрос \"" + name + "\"";
        }
        return names;
    };
    std::vector<std::string> nwindLeftOut =
        queries({"Alphabetical List of Products", "Catalog", "Category Sales for 1995", "Current Product List",
                 "Customers and Suppliers by City", "Employee Sales by Country", "Invoices", "Invoices Filter",
                 "Order Details Extended", "Order Subtotals", "Product Sales for 1995", "Products by Category",
                 "Quarterly Orders", "Quarterly Orders by Product", "Sales by Year", "Sales Totals by Amount",
                 "Summary of Sales by Year", "Ten Most Expensive Products"});
    // `<Date()` is a rule that `AccessRuleSql` gives no SQL for, so the copy cannot carry it as a
    // check and has to report it with its field, table and text.
    nwindLeftOut.push_back("условие на значение поля \"BirthDate\" таблицы \"Employees\" (<Date())");
    // The report is compared as a whole vector, so its order counts: 18 queries, the BirthDate
    // rule, then these four queries, 23 entries in all.
    for (const std::string& query :
         queries({"Orders Qry", "Products Above Average Price", "Sales by Category", "Summary of Sales by Quarter"})) {
        nwindLeftOut.push_back(query);
    }
    const struct {
        const char* fixture;
        std::vector<std::string> tables;
        long long rows;
        std::vector<std::string> leftOut;
    } fixtures[] = {
        {"DateTestDatabase.mdb", {"DateTest"}, 6, {}},
        {"ASampleDatabase.accdb",
         {"Asset Items"},
         65,
         queries({"qryComputerHardwareInOwnerOrder", "qryCostsSummedByOwner", "qryGSTCalculations"})},
        {"nwind.mdb",
         {"Order Details", "Orders", "Products", "Shippers", "Categories", "Customers", "Employees", "Suppliers",
          "Umsätze"},
         4032,
         nwindLeftOut},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.fixture);
        TempDir dir;
        ARSENAL_REQUIRE_FIXTURE(f.fixture);
        const std::string access = CopyFixture(dir, f.fixture);
        // Hashed before the copy and compared after the rows were read through `Show` too, so
        // neither copying nor reading may write to the Access file.
        const std::string before = Sha256(access);
        const std::string copy = dir.Path("copy.arsenal.mdb");
        std::vector<std::string> leftOut;
        arsenal::data::CopySummary summary = CopyRegisterFile(access, copy, {}, &leftOut);
        EXPECT_EQ(summary.tables, f.tables.size());
        EXPECT_EQ(summary.rows, f.rows);
        EXPECT_EQ(leftOut, f.leftOut);
        // The order of the tables is compared as well as their names. It stops the test on a
        // difference, because the loop below opens each expected table in the copy by name.
        ASSERT_EQ(Tables(copy), f.tables);
        for (const std::string& table : f.tables) {
            SCOPED_TRACE(table);
            const Shown read = Show(access, table);
            const Shown copied = Show(copy, table);
            EXPECT_EQ(copied.names, read.names);
            EXPECT_EQ(copied.types, read.types);
            // Has to stop the test when the counts differ: the loop below indexes `copied.rows` by
            // the row numbers of `read.rows`.
            ASSERT_EQ(copied.rows.size(), read.rows.size());
            for (size_t r = 0; r < read.rows.size(); ++r) {
                // Stops at the first row that differs, which keeps a systematic error from
                // printing thousands of rows; nwind.mdb alone has 4032.
                ASSERT_EQ(copied.rows[r], read.rows[r]) << "row " << r;
            }
        }
        EXPECT_EQ(Sha256(access), before);
        // Only the copy was added beside the Access file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 2);
    }
}

TEST(AccessCopy, KeepsKeysRequiredFieldsIndexesReferencesTypesAndExactValues) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    TempDir dir;
    const std::string access = CopyFixture(dir, "nwind.mdb");
    const std::string copy = dir.Path("nwind.arsenal.mdb");
    CopyRegisterFile(access, copy);
    Connection db(copy);
    // `pk` is the column's place in the primary key, counted from 1, and 0 outside it, so 1 and 2
    // show a composite key in its order. NOT NULL is checked separately because SQLite does not
    // imply it for the columns of such a key.
    EXPECT_EQ(db.Rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('Order Details')"),
              (std::vector<std::vector<std::string>>{{"OrderID", "INTEGER", "1", "1"},
                                                     {"ProductID", "INTEGER", "1", "2"},
                                                     {"UnitPrice", "DECIMAL(19,4)", "1", "0"},
                                                     {"Quantity", "SMALLINT", "1", "0"},
                                                     {"Discount", "FLOAT", "1", "0"}}));
    EXPECT_EQ(
        db.Rows("SELECT \"table\", \"from\", \"to\", on_update, on_delete FROM "
                "pragma_foreign_key_list('Order Details') ORDER BY \"from\""),
        (std::vector<std::vector<std::string>>{{"Orders", "OrderID", "OrderID", "NO ACTION", "CASCADE"},
                                               {"Products", "ProductID", "ProductID", "NO ACTION", "NO ACTION"}}));
    EXPECT_EQ(db.One("SELECT on_update FROM pragma_foreign_key_list('Orders') WHERE \"from\" = 'CustomerID'"),
              "CASCADE");
    // SQLite keeps index names in one namespace for the whole database, so the table's name in
    // front lets two tables have indexes of the same name.
    EXPECT_EQ(db.One("SELECT \"unique\" FROM pragma_index_list('Categories') WHERE name = 'Categories.CategoryName'"),
              "1");
    EXPECT_EQ(db.One("SELECT \"notnull\" FROM pragma_table_info('Products') WHERE name = 'ProductName'"), "1");
    EXPECT_EQ(db.One("SELECT type FROM pragma_table_info('Products') WHERE name = 'Discontinued'"), "BOOLEAN");
    // The autonumber key is the row key, so new rows are numbered as in Access.
    EXPECT_EQ(db.One("SELECT count(*) FROM Orders WHERE rowid <> OrderID"), "0");
    // Currency to the last digit, a single as Access shows it, pictures byte for byte.
    EXPECT_EQ(db.One("SELECT printf('%.4f', Freight) FROM Orders WHERE OrderID = 10248"), "32.3800");
    EXPECT_EQ(db.One("SELECT sum(UnitPrice * Quantity) FROM \"Order Details\""), "1354458.59");
    // A single holding 0.15 widens to the double 0.15000000596..., which SQLite would print with
    // the extra digits. The text "0.15" shows that the copy stored the short decimal value
    // instead.
    EXPECT_EQ(db.One("SELECT Discount FROM \"Order Details\" WHERE Discount > 0 LIMIT 1"), "0.15");
    EXPECT_EQ(db.One("SELECT typeof(Picture) || ' ' || length(Picture) FROM Categories WHERE CategoryID = 1"),
              "blob 10746");
    // Access's own SQL shows True as -1. The copy has to hold 1, or a comparison with 1 would miss
    // these rows.
    EXPECT_EQ(db.One("SELECT count(*) FROM Products WHERE Discontinued NOT IN (0, 1)"), "0");
    EXPECT_EQ(db.One("SELECT count(*) FROM pragma_foreign_key_check"), "0");
    // Default values and validation rules, as Access keeps them for the field.
    EXPECT_EQ(db.One("SELECT dflt_value FROM pragma_table_info('Order Details') WHERE name = 'Quantity'"), "1");
    // The validation rule has become a CHECK constraint, so SQLite itself refuses the value, even
    // on a plain connection. The failed UPDATE is undone as a whole and leaves the order's rows
    // for the count at the end.
    EXPECT_THROW(db.Exec("UPDATE \"Order Details\" SET Quantity = 0 WHERE OrderID = 10248"), std::runtime_error)
        << "Quantity > 0";
    EXPECT_THROW(db.Exec("UPDATE \"Order Details\" SET Discount = 1.5 WHERE OrderID = 10248"), std::runtime_error)
        << "Discount Between 0 And 1";

    // The copy is a register the program edits, with the references kept.
    TADOTable details;
    details.SetConnectionString(BuildConnectionString(copy));
    details.SetTableName("Order Details");
    details.Open();
    ASSERT_TRUE(details.CanModify());
    details.Append();
    // The missing order is refused as soon as the text is set, before any Post.
    EXPECT_THROW(details.FieldByName("OrderID")->SetAsString("1"), EDatabaseError) << "an order that does not exist";
    // Sets the same missing order as a raw value, which gets past the check made by `SetAsString`.
    // The row then reaches `Post`, where it must be refused as well.
    details.SetFieldValue(details.FieldByName("OrderID")->Index(), arsenal::data::Value::FromInteger(1));
    details.FieldByName("ProductID")->SetAsString("1");
    details.FieldByName("UnitPrice")->SetAsString("1");
    details.FieldByName("Quantity")->SetAsString("1");
    details.FieldByName("Discount")->SetAsString("0");
    EXPECT_THROW(details.Post(), EDatabaseError) << "an order that does not exist";
    // The refused row is still being edited after the failed `Post`: only the two key fields are
    // set again, and the price, quantity and discount entered above go in with them.
    details.FieldByName("OrderID")->SetAsString("10248");
    details.FieldByName("ProductID")->SetAsString("2");
    details.Post();
    // Counted through the separate connection, so the posted row has really reached the file: the
    // three lines the order had and the new one. The refused Post added nothing.
    EXPECT_EQ(db.One("SELECT count(*) FROM \"Order Details\" WHERE OrderID = 10248"), "4");
}

TEST(AccessCopy, DatesAtBothEndsOfTheRangeAreStoredAsTheyAre) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    TempDir dir;
    const std::string access = CopyFixture(dir, "DateTestDatabase.mdb");
    const std::string copy = dir.Path("dates.arsenal.mdb");
    CopyRegisterFile(access, copy);
    // Years are padded to four digits, as in 0632, so that the stored text sorts in date order.
    // Columns named for only a date or a time also keep the full date and time.
    EXPECT_EQ(
        QueryRows(copy, "SELECT DateTimeCol, DateCol, TimeCol FROM DateTest WHERE IDCol IN (2, 4) ORDER BY IDCol"),
        (std::vector<std::vector<std::string>>{{"9999-01-01 00:00:00", "9999-01-01 00:00:00", "9999-01-01 00:00:00"},
                                               {"0632-01-01 00:00:00", "0633-01-01 00:00:00", "0634-01-01 00:00:00"}}));
    EXPECT_EQ(QueryOne(copy, "SELECT LongTextCol FROM DateTest WHERE IDCol = 6"), "New line\r\nin field");
}

// A date as Access stores it, a number of days, that no date of the copy is (not a number, before
// 1.1.100, after 31.12.9999) is refused naming its table, field and row, however the reader would
// show it; a fraction of a second is kept as it is.
TEST(AccessCopy, ADateTheCopyCannotKeepIsRefusedAndAFractionOfASecondIsKept) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    const struct {
        const char* what;
        // Days count from 30.12.1899: 44532 is 2.12.2021, and 28800 of 86400 seconds make it
        // 08:00. Before that day the whole part counts backwards but the fraction still runs
        // forwards. So -(36524 + 0.75) is 18:00 on 30.12.1799, not 06:00 of the day before. The
        // range runs from -657434 to just below 2958466, and the cases try both edges.
        double days;
        const char* kept; // nullptr: refused
        const char* said;
    } cases[] = {
        {"not a number", std::nan(""), nullptr, "не число"},
        {"after 31.12.9999", 2958466.0, nullptr, "вне 1.1.100–31.12.9999"},
        {"before 1.1.100", -657435.0, nullptr, "вне 1.1.100–31.12.9999"},
        {"huge", 1e300, nullptr, "вне 1.1.100–31.12.9999"},
        {"whole seconds", 44532.0 + 28800.0 / 86400, "2021-12-02 08:00:00", nullptr},
        {"a quarter of a second", 44532.0 + 28800.25 / 86400, "2021-12-02 08:00:00.250", nullptr},
        {"ten millionths of a second", 44532.0 + 28800.00001 / 86400, "2021-12-02 08:00:00.000010", nullptr},
        {"before 1899, with a time", -(36524.0 + 0.75), "1799-12-30 18:00:00", nullptr},
        {"the first day kept", -657434.0, "0100-01-01 00:00:00", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Each case patches a fresh copy, because the search below looks for the original date,
        // which an earlier patch would have replaced.
        const std::string access = CopyFixture(dir, "DateTestDatabase.mdb");
        std::string bytes = ReadBytes(access);
        // The row of IDCol 1: its six columns, the key, then DateTimeCol, 2.12.2021.
        const double stored = 44532.0;
        // The double goes in as its eight raw bytes, since no text form could carry a NaN or an
        // exact fraction to the reader.
        std::string day(8, '\0'), now(8, '\0');
        std::memcpy(day.data(), &stored, 8);
        std::memcpy(now.data(), &c.days, 8);
        // The length 6 is spelt out because the bytes contain zeros, at which a plain C string
        // would end.
        const std::string row = std::string("\x06\x00\x01\x00\x00\x00", 6);
        // The count, the key and the old date together have to match exactly once. That proves the
        // patch hit this row and no other place where the same eight bytes might occur.
        ASSERT_EQ(Patch(bytes, row + day, row + now), 1);
        WriteBytes(access, bytes);
        const std::string copy = dir.Path("copy.arsenal.mdb");
        try {
            CopyRegisterFile(access, copy);
            // A copy that succeeds where a refusal was expected fails here, as no stored date
            // equals "refused". `ifnull` turns a date silently dropped to NULL into a visible
            // word.
            EXPECT_EQ(QueryOne(copy, "SELECT ifnull(DateTimeCol, 'пусто') FROM DateTest WHERE IDCol = 1"),
                      c.kept ? c.kept : "refused");
        } catch (const EDatabaseError& e) {
            // Reached only on a refusal, so a case that names a kept value fails here with the
            // copier's message.
            EXPECT_EQ(c.kept, nullptr) << e.what();
            for (const std::string& part : {std::string("поля \"DateTimeCol\" в строке 1 таблицы \"DateTest\""),
                                            "\"" + access + "\"", std::string(c.said)}) {
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
            }
            // The row is refused only while the copy is being made, so the unfinished target must
            // be gone afterwards.
            EXPECT_FALSE(std::filesystem::exists(copy));
        }
    }
}

TEST(AccessCopy, RefusesATargetThatExistsOrAFolderItCannotWrite) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    TempDir dir;
    const std::string access = CopyFixture(dir, "DateTestDatabase.mdb");
    const std::string before = Sha256(access);
    const std::string existing = dir.Path("занят.arsenal.mdb");
    WriteBytes(existing, "мой файл");
    const std::string locked = dir.Path("закрыта");
    std::filesystem::create_directory(locked);
    const std::string notes = dir.Path("notes.txt");
    WriteBytes(notes, "не папка");

    // Declared after `dir`, so it is destroyed before it, and still in force when the folder is
    // checked for leftovers below.
    UnwritableFolder unwritable(locked);
    const struct {
        const char* what;
        std::string target;
        const char* said;
    } cases[] = {
        {"an existing file", existing, "уже есть"},
        {"a folder it cannot write", locked + "/копия.mdb", "закрыта"},
        {"a folder that is a file", notes + "/копия.mdb", "notes.txt"},
        {"the Access file itself", access, "уже есть"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            CopyRegisterFile(access, c.target);
            // Not fatal: the remaining targets are still tried when one of them is wrongly
            // accepted.
            ADD_FAILURE() << "copied";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ReadBytes(existing), "мой файл");
    EXPECT_EQ(Sha256(access), before);
    EXPECT_TRUE(std::filesystem::is_empty(locked));
    // The four entries are the Access file, the occupied target, the locked folder and notes.txt.
    // The iterator does not descend into folders, so the locked one is checked separately above.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 4) << "nothing left behind";
}

TEST(AccessCopy, TextOutsideTheBasicPlaneReadsWhole) {
    // U+1F60A is the surrogate pair D83D DE0A. In a compressed value a zero byte switches between
    // one-byte characters and two-byte units.
    const std::string compressed = std::string("\xFF\xFE"
                                               "A",
                                               3) +
                                   '\0' + Utf16(u"\U0001F60A") + '\0' + "Bcdefgh";
    // Each `to` fills exactly the bytes of its `from`. The compressed memo value, for example,
    // takes 3 + 1 + 4 + 1 + 7 = 16 bytes, like the two-byte mark and the 14 letters it replaces.
    // "Pre-1000 years" occurs in both date columns, so `from` includes the bytes in front of it to
    // pick one. The uncompressed value drops the FF FE mark and is plain two-byte units.
    const struct {
        const char* what;
        const char* fixture;
        const char* table;
        const char* field;
        std::string from;
        std::string to;
        const char* shown;
    } cases[] = {
        {"Jet 4 memo, compressed", "DateTestDatabase.mdb", "DateTest", "LongTextCol",
         std::string("\x10\0\0\x80", 4) + std::string(8, '\0') + "\xFF\xFEPre-1000 years",
         std::string("\x10\0\0\x80", 4) + std::string(8, '\0') + compressed, "A😊Bcdefgh"},
        {"Jet 4 text, not compressed", "DateTestDatabase.mdb", "DateTest", "ShortTextCol",
         "years\xFF\xFEPre-1000 years", "years" + Utf16(u"Я\U0001F60AВГДЕЖ"), "Я😊ВГДЕЖ"},
        {"ACE text, compressed", "ASampleDatabase.accdb", "Asset Items", "Make", "\xFF\xFEGEO Rocket",
         std::string("\xFF\xFE", 2) + '\0' + Utf16(u"\U0001F60A") + '\0' + "Rock", "😊Rock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ARSENAL_REQUIRE_FIXTURE(c.fixture);
        const std::string file = CopyFixture(dir, c.fixture);
        std::string bytes = ReadBytes(file);
        // The fixture may hold the value in several rows, so the number is kept and compared later
        // with the rows found in the copy.
        const int patched = Patch(bytes, c.from, c.to);
        ASSERT_GT(patched, 0);
        WriteBytes(file, bytes);
        // Taken after patching, so it covers the reading and the copying but not the test's own
        // change.
        const std::string before = Sha256(file);

        TADOTable t;
        t.SetConnectionString(BuildConnectionString(file));
        t.SetTableName(c.table);
        t.Open();
        bool found = false;
        for (t.First(); !t.Eof() && !found; t.Next()) {
            found = t.FieldByName(c.field)->AsString() == c.shown;
        }
        EXPECT_TRUE(found) << c.shown << " not read";
        t.Close();
        const std::string copy = dir.Path("copy.mdb");
        CopyRegisterFile(file, copy);
        // Every patched value must arrive in the copy with the same text, so the count equals the
        // number of patches; one value lost or cut within the pair would lower it.
        EXPECT_EQ(QueryOne(copy, "SELECT count(*) FROM \"" + std::string(c.table) + "\" WHERE \"" + c.field + "\" = '" +
                                     c.shown + "'"),
                  std::to_string(patched));
        EXPECT_EQ(Sha256(file), before);
    }
}

TEST(AccessCopy, Jet3TextReadsInTheCodePageTheFileRecords) {
    ARSENAL_REQUIRE_FIXTURE("nwind.mdb");
    // The header from byte 0x18 on is masked with a fixed RC4 key stream, so flipping the bits of a
    // masked byte flips the same bits of the value: the sort order is at 0x3A, the code page at 0x3C.
    const std::string cyrillic = "\xD1\xE8\xE4\xEE\xF0\xEE\xE2 \xCF\xB8\xF2\xF0 \xC8\xEB\xFC\xE8\xF7."; // Windows-1251
    const struct {
        const char* what;
        // Offset and bits to flip. 1252 is 0x04E4 and 1251 is 0x04E3, so flipping 0x07 in the low
        // byte is enough. Flipping with 1252's own two bytes gives zero, which is no code page,
        // and 1033 ^ 1049 turns one sort order into the other.
        std::vector<std::pair<size_t, unsigned char>> flips;
        std::string name;
        const char* shown;
        // Table names are stored in the code page too. The byte E4 is "ä" in 1252 and "д" in 1251,
        // so the unchanged bytes of "Umsätze" must be asked for as "Umsдtze".
        const char* table;
    } cases[] = {
        {"a Western file, as before", {}, "Alfreds Futterkiste", "Alfreds Futterkiste", "Umsätze"},
        {"code page 1251", {{0x3C, 1252 ^ 1251}}, cyrillic, "Сидоров Пётр Ильич.", "Umsдtze"},
        {"no code page, a Russian sort order",
         {{0x3C, 1252 & 0xFF}, {0x3D, 1252 >> 8}, {0x3A, 1033 ^ 1049}},
         cyrillic,
         "Сидоров Пётр Ильич.",
         "Umsдtze"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string file = CopyFixture(dir, "nwind.mdb");
        std::string bytes = ReadBytes(file);
        for (const auto& [at, bits] : c.flips) {
            bytes[at] = static_cast<char>(bytes[at] ^ bits);
        }
        // The Cyrillic name with its closing dot has 19 bytes, just as many as "Alfreds
        // Futterkiste", which `Patch` requires.
        ASSERT_GT(Patch(bytes, "Alfreds Futterkiste", c.name), 0);
        WriteBytes(file, bytes);
        const std::string before = Sha256(file);

        TADOTable customers;
        customers.SetConnectionString(BuildConnectionString(file));
        customers.SetTableName("Customers");
        customers.Open();
        // `Open` leaves the table on its first row, which is the patched customer.
        EXPECT_EQ(customers.FieldByName("CompanyName")->AsString(), c.shown);
        TADOTable sales;
        sales.SetConnectionString(BuildConnectionString(file));
        sales.SetTableName(c.table);
        // Opening succeeds only if the reader decodes the table's name with the same code page as
        // the rows.
        EXPECT_NO_THROW(sales.Open());
        EXPECT_EQ(Sha256(file), before);
    }
}

TEST(AccessCopy, ATruncatedFileIsDamagedAtEveryLengthNeverMissingATable) {
    ARSENAL_REQUIRE_FIXTURE("ASampleDatabase.accdb");
    TempDir dir;
    const std::string full = CopyFixture(dir, "ASampleDatabase.accdb");
    const Shown whole = Show(full, "Asset Items");
    const std::string bytes = ReadBytes(full);
    const std::string cut = dir.Path("cut.accdb");
    int damaged = 0;
    for (size_t length = 4096; length < bytes.size(); length += 4096) {
        // Each length is tried at a multiple of 4096 and again 1000 bytes further on, so the file
        // ends both between blocks and inside one.
        for (size_t at : {length, length + 1000}) {
            SCOPED_TRACE(at);
            WriteBytes(cut, bytes.substr(0, at));
            // Two outcomes pass: all rows are read, or the file is reported as damaged. A shorter
            // list of rows without an error fails, as does an error that words it differently,
            // such as a missing table.
            try {
                // Pages past the last one used may go without loss; then every row is there.
                EXPECT_EQ(Show(cut, "Asset Items").rows, whole.rows);
            } catch (const EDatabaseError& e) {
                // "повреждён", or "по-видимому, повреждена" from a reader stopped by its limits.
                EXPECT_NE(std::string(e.what()).find("поврежд"), std::string::npos) << e.what();
                ++damaged;
            }
        }
    }
    // Without this the test would also pass if no cut were ever reported as damage.
    EXPECT_GT(damaged, 100);
    EXPECT_EQ(ReadBytes(full), bytes);
}
