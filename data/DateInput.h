#pragma once
// Dates as people type them into a date field: the day first, with full stops, slashes, commas
// (the numeric keypad's separator on a Russian layout) or blanks, or with dashes before a year of
// four digits; or the year first, with dashes; the year in four digits or in two; a time after a
// blank, with or without seconds. What the stored text of a date may be is ParseDateTime's (ValueFormat.h), which
// stays strict; its year-first forms are taken here too.
//
//   31.12.2026   1.2.2026   31.12.26   31/12/2026   1,2,27   1 2 2027   31-12-2026   2026-12-31
//   ... 8:05   ... 08:05:00
//
// A year of two digits is 2000 to 2029 for 00 to 29 and 1930 to 1999 for 30 to 99, as the desktop
// database the firm used before reads it.

#include "data/ValueFormat.h"

#include <optional>
#include <string>

namespace arsenal::data {

// The words of a typed text that name the date ("1.2.2026", "1 2 2027") and those after them, the
// time, each with single blanks; the date is the first word unless the first three are numbers.
struct TypedDateText {
    std::string date;
    std::string time;
};
TypedDateText SplitTypedDateTime(const std::string& text);

// The date and time the text names, the calendar checked; nullopt for anything else.
std::optional<DateTime> ParseTypedDateTime(const std::string& text);

// The accepted forms, for the sentences that refuse a text:
// "31.12.2026, 31.12.26, 1.2.2026, 31/12/2026, 31,12,2026, 31 12 2026 или 2026-12-31, со временем
// после пробела (8:05 или 08:05:00) или без него".
std::string TypedDateForms();

} // namespace arsenal::data
