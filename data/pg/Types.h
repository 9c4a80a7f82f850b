#pragma once
// The server's types as the datasets see them, both ways, in the text forms the SQLite engine
// gives: integers, text of a size (varchar(n)), dates and times (timestamp, date: stored as
// "yyyy-mm-dd hh:mm:ss", shown as "dd.mm.yyyy[ hh:mm:ss]"), yes/no (boolean: 1/0, shown as
// True/False) and numbers ('.' before the fraction; numeric kept as the server's exact text).

#include "data/Value.h"

#include <optional>
#include <string>

namespace arsenal::data::pg {

// A statement parameter as text; nullopt is NULL.
using Param = std::optional<std::string>;

// The field for a column of the type with that OID and type modifier (atttypmod, PQfmod); a
// domain is described by its base type.
FieldDef FieldForType(const std::string& name, unsigned typeOid, int typeModifier);

// The value of a column of that type, from the server's text form.
Value ValueFromText(unsigned typeOid, const char* text);

// The text a value is bound as, for a column of any of the types above.
Param ParamFromValue(const Value& value);

} // namespace arsenal::data::pg
