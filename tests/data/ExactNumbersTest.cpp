// Exact decimal numbers (DECIMAL, NUMERIC, money): every digit kept from the text typed to the
// text shown, never through a double, and a number the file cannot keep exactly refused by name.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/ValueFormat.h"

#include <gtest/gtest.h>

using namespace arsenal::data;
using namespace arsenal::test;

namespace {

// Runs each typed text through ParseDisplayText for a field of the given precision and scale, then
// either shows the value again or looks at the refusal.
TEST(ExactNumbers, TypedDecimalsKeepEveryDigitOrAreRefusedByName) {
    struct Case {
        const char* typed;
        int precision, scale; // the field's: 0 and -1 when it has none
        const char* kept;     // nullptr: refused
        const char* says;     // in the refusal
    };
    // Precision less scale is the room before the point: 10 and 2 leave 8 digits, so 123456789
    // with its nine is refused, and 0.001 needs a third decimal. In " -1995,5000 " the spaces go
    // and the comma becomes a point, but the closing zeros stay.
    const Case cases[] = {
        {"123456789012345678901234567890.1234567891", 0, -1, "123456789012345678901234567890.1234567891", ""},
        {"98765432109876543210.000000000001", 0, -1, "98765432109876543210.000000000001", ""},
        {" -1995,5000 ", 19, 4, "-1995.5000", ""},
        {"+007.50", 10, 2, "7.50", ""},
        {",5", 0, -1, "0.5", ""},
        {"5.", 0, -1, "5", ""},
        {"-0.00", 0, -1, "0.00", ""},
        {"12.500", 10, 2, "12.500", ""}, // the zero past the scale loses nothing
        {"0.001", 10, 2, nullptr, "2 цифр"},
        {"123456789", 10, 2, nullptr, "8 цифр"},
        {"1.5", 5, 0, nullptr, "целые"},
        {"1e3", 0, -1, nullptr, "число"},
        {"1.2.3", 0, -1, nullptr, "число"},
        {"12 345", 0, -1, nullptr, "число"},
        {"-", 0, -1, nullptr, "число"},
        {"NaN", 0, -1, nullptr, "число"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The precision travels in the field's size; the scale is the last member.
        FieldDef f{"Цена", ftFMTBcd, c.precision, false, false, c.scale};
        if (c.kept) {
            const Value v = ParseDisplayText(f, c.typed);
            // The kind matters as well as the digits: a short number such as 7.50 could look right
            // after a trip through a double, while the 40-digit one could not.
            EXPECT_EQ(v.kind, Value::Text);
            EXPECT_EQ(DisplayText(ftFMTBcd, v), c.kept);
            continue;
        }
        // ErrorMessage gives an empty string when nothing is raised, so a number wrongly accepted
        // fails both searches below.
        const std::string message = ErrorMessage([&] { ParseDisplayText(f, c.typed); });
        EXPECT_NE(message.find("\"Цена\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

// A double shows in the short form it was written in, not with its binary tail, and without an
// exponent: -2.5e-7 becomes a point, six zeros and 25. Text keeps its closing zero.
TEST(ExactNumbers, StoredBinaryNumbersShowAsPlainDecimals) {
    EXPECT_EQ(DisplayText(ftFMTBcd, Value::FromReal(0.1)), "0.1");
    EXPECT_EQ(DisplayText(ftFMTBcd, Value::FromReal(1e20)), "100000000000000000000");
    EXPECT_EQ(DisplayText(ftFMTBcd, Value::FromReal(-2.5e-7)), "-0.00000025");
    EXPECT_EQ(DisplayText(ftFMTBcd, Value::FromInteger(-42)), "-42");
    EXPECT_EQ(DisplayText(ftFMTBcd, Value::FromText("12.50")), "12.50");
}

// A precision without a scale means scale 0, whole numbers only, while a type with no parentheses
// gives -1, no limit. Mixing the two up would refuse decimals in a plain NUMERIC field.
TEST(ExactNumbers, DeclaredDecimalsAreExactFieldsWithTheirPrecisionAndScale) {
    struct Case {
        const char* declared;
        int precision, scale;
    };
    const Case cases[] = {
        {"DECIMAL(19,4)", 19, 4}, {"numeric(10, 2)", 10, 2}, {"NUMERIC", 0, -1},
        {"DECIMAL(7)", 7, 0},     {"CURRENCY", 0, -1},       {"MONEY", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        const FieldDef f = FieldDefFromDeclaredType("x", c.declared);
        EXPECT_EQ(f.type, ftFMTBcd);
        EXPECT_EQ(f.size, c.precision);
        EXPECT_EQ(f.scale, c.scale);
    }
}

class ExactNumbersOnAFile : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = MakeRegister(dir_);
        // Done before table_ opens, so the table finds Prices and its single row in the file.
        arsenal::test::Connection(file_).Exec(
            "CREATE TABLE Prices (id INTEGER PRIMARY KEY, price DECIMAL(19,4), any NUMERIC);"
            "INSERT INTO Prices VALUES (1, 1995.5, 0.1)");
        table_.SetConnectionString(BuildConnectionString(file_));
        table_.SetTableName("Prices");
        table_.Open();
    }
    // The folder comes before table_, so the table is destroyed first, while its file still
    // exists.
    TempDir dir_;
    std::string file_;
    TADOTable table_;
};

TEST_F(ExactNumbersOnAFile, DigitsTheFileKeepsAreStoredAndShownExactly) {
    EXPECT_EQ(table_.FieldByName("price")->DataType(), ftFMTBcd);
    // The scale of 4 limits what may be typed but pads nothing: 1995.5 is not shown as 1995.5000.
    EXPECT_EQ(table_.FieldByName("price")->AsString(), "1995.5");
    EXPECT_EQ(table_.FieldByName("any")->AsString(), "0.1");
    // The first has exactly 15 significant digits. The third has 19 but is the largest 64-bit
    // integer, which SQLite stores exactly as an integer.
    const char* const kept[] = {"123456789012.345", "-0.000000000000001", "9223372036854775807", "12345.6789"};
    for (const char* typed : kept) {
        SCOPED_TRACE(typed);
        table_.Edit();
        table_.FieldByName("any")->SetAsString(typed);
        table_.Post();
        EXPECT_EQ(table_.FieldByName("any")->AsString(), typed);
        // Compares inside SQLite over a separate connection, so the stored number is checked and
        // not the dataset's own idea of it.
        EXPECT_EQ(QueryOne(file_, "SELECT any = " + std::string(typed) + " FROM Prices"), "1");
    }
}

TEST_F(ExactNumbersOnAFile, ANumberWithMoreDigitsThanTheFileKeepsIsRefusedAndNothingStored) {
    // These have 40, 17 and 20 digits; the last is a whole number, but past the 64-bit range.
    const char* const refused[] = {"123456789012345678901234567890.1234567891", "1234567890123456.7",
                                   "98765432109876543210"};
    for (const char* typed : refused) {
        SCOPED_TRACE(typed);
        table_.Edit();
        table_.FieldByName("any")->SetAsString(typed);
        // The refusal is expected from Post, not from SetAsString: the field declares no
        // precision, so only the file's own limit stops the number.
        const std::string message = ErrorMessage([&] { table_.Post(); });
        EXPECT_NE(message.find("\"any\""), std::string::npos) << message;
        EXPECT_NE(message.find("15"), std::string::npos) << message;
        EXPECT_EQ(table_.State(), dsEdit);
        EXPECT_EQ(table_.FieldByName("any")->AsString(), typed) << "the typed digits stay to be corrected";
        // The refused Post leaves the row in edit, so it is given up before the next round calls
        // Edit again.
        table_.Cancel();
        EXPECT_EQ(QueryOne(file_, "SELECT any FROM Prices"), "0.1");
    }
    table_.Insert();
    // Fits DECIMAL(19,4), with 15 digits before the point and one after, but has 16 in all. So it
    // is the file's limit that refuses it, this time for a new row.
    table_.FieldByName("price")->SetAsString("123456789012345.5");
    EXPECT_NE(ErrorMessage([&] { table_.Post(); }).find("\"price\""), std::string::npos);
    table_.Cancel();
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Prices"), "1");
}

} // namespace
