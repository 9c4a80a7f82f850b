#pragma once
// A field's default value and validation rule as Access keeps them (expressions in Access's own
// words: =No, "text", #1/31/2024#, Date(), >=0, Between 0 And 1) written as SQL of the register,
// for the copy to keep. Only what says the same thing in SQL is written; the rest is left to the
// copy to list as not carried.

#include <optional>
#include <string>

namespace arsenal::data {

// The SQL expression for a default value; nullopt when it has none (a function other than
// Date(), Now() and Time(), a calculation, a name). An empty text or Null gives an empty text.
std::optional<std::string> AccessDefaultSql(const std::string& expression);

// The SQL condition on `field` (already quoted) for a validation rule of one of the forms
// [comparison] value, Between value And value, Is [Not] Null; nullopt otherwise, and for a rule
// that asks for today's date, which a check cannot.
std::optional<std::string> AccessRuleSql(const std::string& rule, const std::string& field);

} // namespace arsenal::data
