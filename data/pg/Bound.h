#pragma once
// SQL text for the server with its parameters, numbered $1, $2, ... as they are bound; and the
// name filter both stores apply, folded on the server exactly as SearchFold folds (case and ё),
// whatever the server's own locale.

#include "data/RecordSource.h"
#include "data/Value.h"
#include "data/pg/Types.h"

#include <string>
#include <utility>
#include <vector>

namespace arsenal::data::pg {

struct Bound {
    std::string sql;
    std::vector<Param> params;

    // The marker of a new parameter with this value.
    std::string Bind(Param value);
    std::string Bind(const Value& value) { return Bind(ParamFromValue(value)); }
};

// The letters SearchFold changes and, at the same places, what it makes of them: the two texts of
// the server's translate() that folds as SearchFold does.
const std::pair<std::string, std::string>& SearchFolding();
// What goes before and after a translate() of SearchFolding so that й and ё written with their
// combining marks become the letters themselves, as SearchFold makes them.
const std::pair<std::string, std::string>& CombinedLetters();

// "the expression's text contains `text`, ignoring case (Latin and Cyrillic, ё as е)"; every
// character of `text` (%, _, quotes) stands for itself.
std::string ContainsCondition(const std::string& expression, const std::string& text, Bound& into);

// "the field's value contains `text`", as ContainsCondition, on a date as the grid shows it
// (ShownDate, data/SearchText.h), which has no letters to fold.
std::string FieldContainsCondition(const std::string& column, const FieldDef& field, const std::string& text,
                                   Bound& into);

// Every condition of the filter, joined by AND, on the columns given for the fields (an
// expression each, by field index); empty when the filter has none.
std::string FilterCondition(const RowFilter& filter, const std::vector<FieldDef>& fields,
                            const std::vector<std::string>& columns, Bound& into);

// An array literal of the values (an empty value is NULL), for "= ANY($1::type[])".
std::string ArrayLiteral(const std::vector<const Value*>& values);

} // namespace arsenal::data::pg
