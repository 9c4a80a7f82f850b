// The small text helpers every layer shares: type names and keywords compared in upper case,
// blanks cut from what a person typed or a file holds, lists written out with a separator.

#include "core/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using arsenal::Join;
using arsenal::Split;
using arsenal::TrimBlanks;
using arsenal::UpperAscii;

TEST(Text, UpperCaseChangesOnlyLatinLetters) {
    struct Case {
        const char* text;
        const char* upper;
    };
    const Case cases[] = {
        {"integer", "INTEGER"},
        {"VarChar(50)", "VARCHAR(50)"},
        {"", ""},
        // UTF-8 bytes are never taken for letters of some code page: the text stays whole.
        {"целое число", "целое число"},
        {"Ёmoney ё", "ЁMONEY ё"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpperAscii(c.text), c.upper) << c.text;
    }
}

TEST(Text, TrimmingCutsBlanksAtBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"  Data Source=a.mdb \t", "Data Source=a.mdb"},
        {"\r\n2024-01-02\n", "2024-01-02"},
        {" \t\v\f\r\n", ""},
        {"", ""},
        {"a  b", "a  b"},
        // A no-break space (U+00A0) and a NUL are not blanks; their bytes stay.
        {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
        {std::string(" \0x ", 4), std::string("\0x", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << "[" << c.text << "]";
    }
}

TEST(Text, SplitKeepsEveryPartAndJoinGivesTheTextBack) {
    using Parts = std::vector<std::string>;
    struct Case {
        const char* text;
        Parts parts;
    };
    const Case cases[] = {
        {"", {""}},      {"db1", {"db1"}},        {"db1,db2", {"db1", "db2"}},         {"db1,,db3", {"db1", "", "db3"}},
        {",", {"", ""}}, {"5432,", {"5432", ""}}, {"сервер,база", {"сервер", "база"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(c.text, ','), c.parts) << "[" << c.text << "]";
        EXPECT_EQ(Join(Split(c.text, ','), ","), c.text);
    }
}

TEST(Text, JoinPutsTheSeparatorBetweenPartsOnly) {
    using Parts = std::vector<std::string>;
    EXPECT_EQ(Join(Parts{}, ", "), "");
    EXPECT_EQ(Join(Parts{"ФИО"}, ", "), "ФИО");
    EXPECT_EQ(Join(Parts{"a", "", "c"}, ", "), "a, , c");
    EXPECT_EQ(Join(Parts{"x", "y"}, ""), "xy");
    // Each part spelt as the caller says, as quoted names are.
    EXPECT_EQ(Join(Parts{"Guns", "№ п/п"}, ", ", [](const std::string& p) { return "\"" + p + "\" DESC"; }),
              "\"Guns\" DESC, \"№ п/п\" DESC");
    EXPECT_EQ(Join(std::vector<int>{3, 1, 2}, "-", [](int n) { return std::to_string(n); }), "3-1-2");
}
