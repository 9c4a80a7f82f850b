// Dates as people type them: every form a clerk writes, each with and without a time, the two-digit
// year, and the calendar checked; what a date field stores for each and what it says for a text
// that is no date.

#include "data/DateInput.h"
#include "data/DatabaseError.h"
#include "data/ValueFormat.h"

#include <gtest/gtest.h>

using namespace arsenal::data;

TEST(DateInput, EveryTypedFormGivesTheStoredForm) {
    struct Case {
        const char* text;
        const char* stored; // nullptr: refused
    };
    const Case cases[] = {
        {"31.12.2026", "2026-12-31 00:00:00"},
        {"31.12.26", "2026-12-31 00:00:00"},
        {"1.2.2026", "2026-02-01 00:00:00"},
        {"1.2.26", "2026-02-01 00:00:00"},
        {"31/12/2026", "2026-12-31 00:00:00"},
        {"1/2/26", "2026-02-01 00:00:00"},
        {"2026-12-31", "2026-12-31 00:00:00"},
        {"2026-2-1", "2026-02-01 00:00:00"},
        {"31.12.2026 8:05", "2026-12-31 08:05:00"},
        {"31.12.26 08:05:00", "2026-12-31 08:05:00"},
        {"31/12/2026  23:59:59", "2026-12-31 23:59:59"},
        {"2026-12-31 8:05", "2026-12-31 08:05:00"},
        {" 1.2.2026 ", "2026-02-01 00:00:00"},
        // The numeric keypad's separator key gives a comma on a Russian layout; blanks and dashes
        // between the day, the month and a year of four digits are written too.
        {"1,2,2026", "2026-02-01 00:00:00"},
        {"31,12,26 8:05", "2026-12-31 08:05:00"},
        {"1 2 2027", "2027-02-01 00:00:00"},
        {"01 02 27", "2027-02-01 00:00:00"},
        {"1  2  2027   8:05", "2027-02-01 08:05:00"},
        {"1 2 2027 08:05:00", "2027-02-01 08:05:00"},
        {"31-12-2026", "2026-12-31 00:00:00"},
        {"1-2-2027 8:05", "2027-02-01 08:05:00"},
        // Two digits of the year: 00 to 29 are this century, 30 to 99 the last.
        {"1.1.00", "2000-01-01 00:00:00"},
        {"1.1.29", "2029-01-01 00:00:00"},
        {"1.1.30", "1930-01-01 00:00:00"},
        {"1.1.99", "1999-01-01 00:00:00"},
        // The calendar and the clock.
        {"29.02.2024", "2024-02-29 00:00:00"},
        {"29.02.25", nullptr},
        {"31/04/2026", nullptr},
        {"2026-13-01", nullptr},
        {"0.1.2026", nullptr},
        {"1.2.2026 24:00", nullptr},
        {"1.2.2026 8:60", nullptr},
        {"1.2.2026 8", nullptr},
        // Not a date at all.
        {"1.2.026", nullptr},
        {"1.2.2", nullptr},
        {"26-12-31", nullptr}, // the year first or last: not to be guessed
        {"1,2/2026", nullptr},
        {"1 2", nullptr},
        {"1 2 2027 8", nullptr},
        {"31 04 2026", nullptr},
        {"1 2 3 4", nullptr},
        {"1.2/2026", nullptr},
        {"1.2.2026.", nullptr},
        {"31122026", nullptr},
        {"завтра", nullptr},
        {"", nullptr},
    };
    const FieldDef date{"Date_take", ftDateTime, 0, false, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DateTime> dt = ParseTypedDateTime(c.text);
        if (!c.stored) {
            EXPECT_FALSE(dt.has_value());
            if (*c.text) {
                EXPECT_THROW(ParseDisplayText(date, c.text), EDatabaseError);
            }
            continue;
        }
        ASSERT_TRUE(dt.has_value());
        EXPECT_EQ(FormatDateTimeStorage(*dt), c.stored);
        EXPECT_EQ(ParseDisplayText(date, c.text).text, c.stored);
    }
}

// The refusal is a sentence of its own, naming the field and the text and listing the forms, not
// a type name glued after «нужно».
TEST(DateInput, ATextThatIsNoDateIsRefusedListingTheForms) {
    const FieldDef date{"Date_put", ftDateTime, 0, false, false};
    try {
        ParseDisplayText(date, "32.01.2026");
        FAIL() << "accepted";
    } catch (const EDatabaseError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message, "В поле \"Date_put\" нужна дата, а \"32.01.2026\" — не дата. Введите её так: " +
                               TypedDateForms() + ".");
        EXPECT_EQ(message.find("нужно дата"), std::string::npos);
    }
}
