// Text forms of values: dates in both directions, numbers, yes/no, and case folding of names.

#include "data/ValueFormat.h"
#include "data/DatabaseError.h"

#include <gtest/gtest.h>

using namespace arsenal::data;

// Each accepted text is parsed and then written in the storage form, so one string comparison
// checks all six parts of the date at once, including the zeros filled in for a missing time.
TEST(ValueFormat, DatesParseFromBothFormsAndCheckTheCalendar) {
    struct Case {
        const char* text;
        const char* stored; // nullptr: refused
    };
    // Leap years follow the Gregorian rule: 2000 divides by 400 and has a 29 February, 1900
    // divides by 100 but not by 400 and has none. Blanks around the text are skipped and a
    // fraction of a second is cut off, but an hour without minutes, a slash as separator or stray
    // text after the date refuses the whole text.
    const Case cases[] = {
        {"01.02.2026", "2026-02-01 00:00:00"},
        {"1.2.2026", "2026-02-01 00:00:00"},
        {"01.02.2026 7:05", "2026-02-01 07:05:00"},
        {"01.02.2026 23:59:59", "2026-02-01 23:59:59"},
        {"2026-02-01", "2026-02-01 00:00:00"},
        {"2026-02-01T10:11:12.345", "2026-02-01 10:11:12"},
        {" 29.02.2000 ", "2000-02-29 00:00:00"},
        {"01.01.0100", "0100-01-01 00:00:00"},
        {"31.12.9999 23:59:59", "9999-12-31 23:59:59"},
        {"29.02.1900", nullptr},
        {"31.04.2026", nullptr},
        {"00.01.2026", nullptr},
        {"01.13.2026", nullptr},
        {"01.01.2026 24:00", nullptr},
        {"01.01.2026 10:60", nullptr},
        {"01.01.2026 10", nullptr},
        {"01/01/2026", nullptr},
        {"2026-01-01 x", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto dt = ParseDateTime(c.text);
        if (!c.stored) {
            EXPECT_FALSE(dt.has_value());
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the optional; a
            // failure here ends the whole test and the remaining cases don't run.
            ASSERT_TRUE(dt.has_value());
            EXPECT_EQ(FormatDateTimeStorage(*dt), c.stored);
        }
    }
}

TEST(ValueFormat, DisplayTextShowsTimeOnlyWhenNotMidnight) {
    // Only the way back from shown text needs a field definition; DisplayText goes by the type
    // alone.
    FieldDef date{"Date_take", ftDateTime, 0, false, false};
    EXPECT_EQ(DisplayText(ftDateTime, Value::FromText("2026-03-05 00:00:00")), "05.03.2026");
    EXPECT_EQ(DisplayText(ftDateTime, Value::FromText("2026-03-05 00:00:01")), "05.03.2026 00:00:01");
    EXPECT_EQ(DisplayText(ftDateTime, Value::FromText("0999-01-02 03:04:05")), "02.01.0999 03:04:05");
    // Stored text that is no date is shown unchanged, so the user still sees what the register
    // holds, while NULL shows as empty text.
    EXPECT_EQ(DisplayText(ftDateTime, Value::FromText("not a date")), "not a date");
    EXPECT_EQ(DisplayText(ftDateTime, Value()), "");
    EXPECT_EQ(ParseDisplayText(date, "05.03.2026 14:30").text, "2026-03-05 14:30:00");
}

// A date in the stored form is shown from its digits; the text must be the one the general
// reading and writing of dates gives, also at the edges of the calendar and the clock.
TEST(ValueFormat, AStoredDateShowsAsTheGeneralFormsGiveIt) {
    // Besides the calendar's edges, the list holds near misses of the stored form: a one-digit
    // month, a T between date and time, a trailing blank, a letter in place of the last digit.
    const char* stored[] = {
        "2024-02-29 23:59:59", "2023-02-29 08:00:00",  "2024-02-30 00:00:00", "2100-02-29 00:00:00",
        "2000-02-29 00:00:00", "0001-01-01 00:00:00",  "0000-01-01 00:00:00", "9999-12-31 23:59:59",
        "2024-13-01 00:00:00", "2024-00-10 00:00:00",  "2024-04-31 10:00:00", "2024-04-30 24:00:00",
        "2024-04-30 23:60:00", "2024-04-30 23:59:60",  "2024-04-30 00:00:01", "2024-4-30 00:00:00",
        "2024-04-30T08:00:00", "2024-04-30 08:00:00 ", "2024-04-30 08:00:0x",
    };
    for (const char* text : stored) {
        const std::optional<DateTime> dt = ParseDateTime(text);
        // The expected text is computed, not listed: where ParseDateTime refuses the text,
        // DisplayText must return it as it stands, and otherwise both ways must agree.
        EXPECT_EQ(DisplayText(ftDateTime, Value::FromText(text)), dt ? FormatDateTimeDisplay(*dt) : std::string(text))
            << text;
    }
    // Written without printf, the forms keep their widths and leading zeros.
    EXPECT_EQ(FormatDateTimeDisplay(DateTime{7, 3, 9, 0, 0, 0}), "09.03.0007");
    // The fields run from year to second, so the year 7 must come out padded to four digits and
    // the other parts to two.
    EXPECT_EQ(FormatDateTimeStorage(DateTime{7, 3, 9, 4, 5, 6}), "0007-03-09 04:05:06");
    EXPECT_EQ(FormatDateTimeDisplay(DateTime{2026, 12, 31, 23, 59, 58}), "31.12.2026 23:59:58");
}

TEST(ValueFormat, NumbersAndYesNoConvertOrNameTheFieldAndValue) {
    struct Case {
        TFieldType type;
        const char* text;
        const char* shown; // nullptr: refused
    };
    // 9223372036854775807 is the largest signed 64-bit integer; one more must be refused, not
    // wrapped or rounded. A decimal comma is read as a point, and yes/no words are accepted in
    // Russian too, whatever their case.
    const Case cases[] = {
        {ftInteger, "42", "42"},
        {ftInteger, " -7 ", "-7"},
        {ftInteger, "9223372036854775807", "9223372036854775807"},
        {ftInteger, "9223372036854775808", nullptr},
        {ftInteger, "4 2", nullptr},
        {ftInteger, "0x10", nullptr},
        {ftFloat, "2.5", "2.5"},
        {ftFloat, "2,5", "2.5"},
        {ftFloat, "-1e3", "-1000"},
        {ftFloat, "0.1", "0.1"},
        {ftFloat, "inf", nullptr},
        {ftFloat, "1.2.3", nullptr},
        {ftBoolean, "True", "True"},
        {ftBoolean, "да", "True"},
        {ftBoolean, "НЕТ", "False"},
        {ftBoolean, "0", "False"},
        {ftBoolean, "может быть", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FieldDef f{"Поле", c.type, 0, false, false};
        if (c.shown) {
            // The value goes through both directions, so the shown text is the normal form: "2,5"
            // comes back as "2.5" and "-1e3" as "-1000".
            EXPECT_EQ(DisplayText(c.type, ParseDisplayText(f, c.text)), c.shown);
        } else {
            try {
                ParseDisplayText(f, c.text);
                ADD_FAILURE() << "accepted";
            } catch (const EDatabaseError& e) {
                // The message must quote both the field's name and the refused text, so that the
                // user can tell which entry to correct.
                std::string m = e.what();
                EXPECT_NE(m.find("\"Поле\""), std::string::npos) << m;
                EXPECT_NE(m.find(std::string("\"") + c.text + "\""), std::string::npos) << m;
            }
        }
    }
}

TEST(ValueFormat, TextSizeCountsCharactersNotBytes) {
    FieldDef f{"FIO", ftString, 5, false, false};
    // Four Cyrillic letters of two UTF-8 bytes each and one sign make 9 bytes but 5 characters,
    // which just fits the size of 5; a sixth character is refused.
    EXPECT_EQ(ParseDisplayText(f, "Пётр!").text, "Пётр!");
    EXPECT_THROW(ParseDisplayText(f, "Пётр!!"), EDatabaseError);
    // Empty input becomes NULL, not an empty string.
    EXPECT_TRUE(ParseDisplayText(f, "").IsNull());
}

TEST(ValueFormat, DeclaredTypesGiveFieldTypesAndSizes) {
    struct Case {
        const char* declared;
        TFieldType type;
        int size;
    };
    // The case of the declared type doesn't matter, and a number in parentheses becomes the size,
    // 0 meaning none was declared. A column without a type is taken as text, a BLOB as unknown.
    const Case cases[] = {
        {"INTEGER", ftInteger, 0},     {"int", ftInteger, 0}, {"TEXT(50)", ftString, 50},
        {"varchar(20)", ftString, 20}, {"TEXT", ftString, 0}, {"DATETIME", ftDateTime, 0},
        {"date", ftDateTime, 0},       {"REAL", ftFloat, 0},  {"DOUBLE", ftFloat, 0},
        {"BOOLEAN", ftBoolean, 0},     {"", ftString, 0},     {"BLOB", ftUnknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        FieldDef f = FieldDefFromDeclaredType("x", c.declared);
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.size, c.size);
    }
}

TEST(ValueFormat, AccessDaysConvertAcrossTheWholeRange) {
    struct Case {
        double days;
        const char* stored; // nullptr: out of range
    };
    // Day 0 is 30 December 1899, and the fraction is a time of day counted forward even when the
    // number is negative: -1.25 is the 29th at 06:00, not 18:00 on the 28th. Times are rounded to
    // the nearest second: 0.99999 of a day is 86399.136 seconds, so 23:59:59. The two refused
    // numbers are the first day past 9999 and the last before the year 100.
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.0, "1899-12-31 00:00:00"},
        {2.5, "1900-01-01 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {-1.0, "1899-12-29 00:00:00"},
        {60.0, "1900-02-28 00:00:00"},
        {61.0, "1900-03-01 00:00:00"},
        {36526.0, "2000-01-01 00:00:00"},
        {-657434.0, "0100-01-01 00:00:00"},
        {2958465.99999, "9999-12-31 23:59:59"},
        {44532.0 + 1.0 / 86400 * 3661, "2021-12-02 01:01:01"},
        {0.99999999, "1899-12-31 00:00:00"}, // rounds up to the next midnight
        {2958466.0, nullptr},
        {-657435.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        auto dt = DateTimeFromAccessDays(c.days);
        if (!c.stored) {
            EXPECT_FALSE(dt.has_value());
        } else {
            ASSERT_TRUE(dt.has_value());
            EXPECT_EQ(FormatDateTimeStorage(*dt), c.stored);
        }
    }
}
