#pragma once
// A register's columns on a PostgreSQL server. The server's type for a column's declared type is
// the one the server engine shows as the field the file engine shows for it (bigint, varchar(n),
// text, timestamp, boolean, numeric, double precision, bytea). Each value takes the one form the
// server keeps it in (a date in full, "yyyy-mm-dd hh:mm:ss[.ffffff]"; a yes/no as 1 or 0), and a
// value read back from the server takes that form too, so that the copy compares with its source
// value by value. A value the server's type cannot hold exactly is refused, with the reason.

#include "data/import/RegisterCopy.h"

#include <string>
#include <string_view>

namespace arsenal::data::pg {

struct PgColumn {
    enum Kind { Integer, Real, Numeric, Boolean, Timestamp, Text, Bytes };
    Kind kind = Text;
    int size = 0; // the characters a varchar holds; 0: text of any length

    // For a column declared as the file engine reads it: INTEGER, TEXT(50), DATETIME, BOOLEAN, ...
    static PgColumn For(const std::string& declaredType);
    std::string TypeSql() const;
};

// Whether the bytes are UTF-8 (shortest forms, no surrogates), as the server takes text.
bool IsValidUtf8(std::string_view text);

// `value` as the server keeps it, into `kept`; text that is not `value`'s own goes to `buffer`,
// which must outlive `kept`. Returns why the value cannot be kept exactly (a phrase: "это не
// дата"), empty when it can.
std::string KeepValue(const PgColumn& column, const CopyValue& value, CopyValue& kept, std::string& buffer);

// The text the server is given a kept value as (a COPY field before its escapes, a literal's
// body): `kept`'s own bytes, or `scratch` holding it.
std::string_view PgText(const PgColumn& column, const CopyValue& kept, std::string& scratch);

// A value in the text form the server gives it, as KeepValue keeps it; text that is not
// `text`'s own goes to `buffer`. Throws EDatabaseError when the text is not of the column's type.
CopyValue ValueFromServer(const PgColumn& column, std::string_view text, std::string& buffer);

// The column's DEFAULT on the server for the source's default expression: a literal (a number, a
// text, a yes/no, binary) kept as its values are, CURRENT_TIMESTAMP and CURRENT_DATE of a date
// column. False when the expression means nothing the server has (another dialect's function);
// `sql` is empty when there is no default.
bool PgDefault(const PgColumn& column, const std::string& sourceDefault, std::string& sql);

} // namespace arsenal::data::pg
