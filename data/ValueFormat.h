#pragma once
// Text forms of values: what AsString shows and what SetAsString accepts. Dates are stored as
// ISO 8601 text ("yyyy-mm-dd hh:mm:ss") and shown as "dd.mm.yyyy", with " hh:mm:ss" only when
// the time is not midnight; both forms are accepted on writing.

#include "core/Names.h"
#include "data/Value.h"

#include <optional>
#include <string>

namespace arsenal::data {

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Accepts "dd.mm.yyyy[ hh:mm[:ss]]" and "yyyy-mm-dd[( |T)hh:mm[:ss[.fff]]]"; checks the calendar.
std::optional<DateTime> ParseDateTime(const std::string& text);
std::string FormatDateTimeDisplay(const DateTime& dt);
std::string FormatDateTimeStorage(const DateTime& dt);

// Access (and OLE) dates: days since 30.12.1899, the time of day as the fraction, taken as
// positive for days before that date. Covers 1.1.100 to 31.12.9999; nullopt outside.
std::optional<DateTime> DateTimeFromAccessDays(double days);

std::string DisplayText(TFieldType type, const Value& value);

// The stored value for a text typed by the user; empty text gives an empty value; a date in any
// form ParseTypedDateTime (DateInput.h) takes. Throws EDatabaseError naming the field and the text
// when it does not convert.
Value ParseDisplayText(const FieldDef& field, const std::string& text);

// Number of characters (code points) of UTF-8 text.
int Utf8Length(const std::string& text);

// The field type for a column's declared type: INTEGER, REAL, TEXT(50), DATETIME, BOOLEAN, ...
FieldDef FieldDefFromDeclaredType(const std::string& name, const std::string& declared);

} // namespace arsenal::data
