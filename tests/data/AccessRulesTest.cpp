// Access's default values and validation rules, in Access's own words, as the SQL an editable copy
// keeps them in; what says something SQL cannot is given no SQL at all, never a wrong one.

#include "data/access/AccessRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using arsenal::data::AccessDefaultSql;
using arsenal::data::AccessRuleSql;

namespace {

// Typed as `const char*` so that it fits the tables' fields. The tests compare it as a pointer, so
// it stays distinct from an empty SQL text.
constexpr const char* kNone = nullptr;

} // namespace

TEST(AccessRules, DefaultValuesAreWrittenAsSqlOrNotAtAll) {
    // Dates between # signs are read month first: 1/2/2024 is 2 January, and 31/12/2024 gives
    // nothing rather than being swapped. Doubled quotes inside a text become one, and an
    // apostrophe is doubled for SQL.
    const struct {
        const char* access;
        const char* sql; // kNone: none written
    } cases[] = {
        {"0", "0"},
        {"1", "1"},
        {"=No", "0"},
        {"Yes", "1"},
        {"-2.5", "-2.5"},
        {"\"Москва\"", "'Москва'"},
        {"\"O\"\"Brien's\"", "'O\"Brien''s'"},
        {"#12/31/2024#", "'2024-12-31 00:00:00'"},
        {"#1/2/2024 8:30#", "'2024-01-02 08:30:00'"},
        {"=Now()", "datetime('now', 'localtime')"},
        {"Date()", "date('now', 'localtime') || ' 00:00:00'"},
        {"Null", ""},
        {"=[Price]*2", kNone},
        {"DMax(\"ID\", \"Orders\")", kNone},
        {"1+1", kNone},
        {"#31/12/2024#", kNone},
        {"\"open", kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        const std::optional<std::string> sql = AccessDefaultSql(c.access);
        if (c.sql == kNone) {
            // `*sql` is evaluated only when the check fails, that is, when there is a value to
            // print.
            EXPECT_FALSE(sql) << *sql;
        } else {
            EXPECT_EQ(sql.value_or("<none>"), c.sql);
        }
    }
}

TEST(AccessRules, ValidationRulesAreWrittenAsChecksOrNotAtAll) {
    // A bare value means equality, so "5" becomes `= 5`. Rules joined by And give nothing at all,
    // not just their first half.
    const struct {
        const char* access;
        const char* sql;
    } cases[] = {
        {">0", "\"Q\" > 0"},
        {">=0", "\"Q\" >= 0"},
        {"<> 0", "\"Q\" <> 0"},
        {"> -5", "\"Q\" > -5"},
        {"5", "\"Q\" = 5"},
        {"Between 0 And 1", "\"Q\" BETWEEN 0 AND 1"},
        {"between -1 and 1.5", "\"Q\" BETWEEN -1 AND 1.5"},
        {">=#1/1/2000#", "\"Q\" >= '2000-01-01 00:00:00'"},
        {"Is Not Null", "\"Q\" IS NOT NULL"},
        {"<>\"\"", "\"Q\" <> ''"},
        {"<Date()", kNone},
        {">0 And <100", kNone},
        {"Like \"A*\"", kNone},
        {"In (1, 2)", kNone},
        {"[Q] < [R]", kNone},
        {"", kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        // The column is passed already quoted and appears unchanged in front of the operator.
        const std::optional<std::string> sql = AccessRuleSql(c.access, "\"Q\"");
        if (c.sql == kNone) {
            EXPECT_FALSE(sql) << *sql;
        } else {
            // `value_or` turns a missing result into an ordinary mismatch instead of reading an
            // empty optional.
            EXPECT_EQ(sql.value_or("<none>"), c.sql);
        }
    }
}
