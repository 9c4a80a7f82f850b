// The datasets' SQL made ready for the server: parameters numbered, stored names quoted, and
// everything quoted or commented left exactly as written.

#include "data/pg/StatementText.h"
#include "core/Names.h"
#include "data/SearchText.h"
#include "data/pg/PgDialect.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

using arsenal::FoldCase;
using arsenal::data::pg::PrepareStatement;
using arsenal::data::pg::QuoteName;

namespace {

// The names of a register on the server, as stored.
std::string Stored(const std::string& word) {
    static const std::map<std::string, std::string> names{
        {"guns", "Guns"},         {"model_guns", "Model_guns"},
        {"kontrol", "Kontrol"},   {"date_take", "Date_take"},
        {"date_put", "Date_put"}, {"id_s", "ID_S"},
        {"фио", "ФИО"},           {"text", "Text"},
    };
    auto found = names.find(FoldCase(word));
    return found == names.end() ? "" : found->second;
}

struct Case {
    const char* sql;
    const char* server;
    std::vector<std::string> parameters;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.sql;
}

class Prepared : public ::testing::TestWithParam<Case> {};

TEST_P(Prepared, ReadsAsTheServerNeedsIt) {
    const auto out = PrepareStatement(GetParam().sql, Stored);
    EXPECT_EQ(out.sql, GetParam().server);
    EXPECT_EQ(out.parameters, GetParam().parameters);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, Prepared,
    ::testing::Values(
        Case{"SELECT * FROM Guns WHERE Model_guns = :Model_guns",
             "SELECT * FROM \"Guns\" WHERE \"Model_guns\" = $1",
             {"Model_guns"}},
        Case{"SELECT * FROM guns", "SELECT * FROM \"Guns\"", {}},
        // One number per name, whatever its case; in order of first use.
        Case{"SELECT :b, :A, :B, :a", "SELECT $1, $2, $1, $2", {"b", "A"}},
        // Cyrillic names fold too.
        Case{"SELECT фио FROM Kontrol", "SELECT \"ФИО\" FROM \"Kontrol\"", {}},
        // Function names and types after AS or :: are the server's.
        Case{"SELECT date(Date_take), CAST(Date_put AS TEXT), ID_S::text FROM Kontrol",
             "SELECT date(\"Date_take\"), CAST(\"Date_put\" AS TEXT), \"ID_S\"::text FROM \"Kontrol\"",
             {}},
        // Quoted text, quoted names, comments and dollar quotes are left alone.
        Case{"SELECT 'guns :x', \"guns\", E'it\\'s :y guns' -- guns :z\nFROM Guns /* :w /* guns */ */",
             "SELECT 'guns :x', \"guns\", E'it\\'s :y guns' -- guns :z\nFROM \"Guns\" /* :w /* guns */ */",
             {}},
        Case{"SELECT $$ :x guns $$, $t$ ' $t$, $1 FROM Guns", "SELECT $$ :x guns $$, $t$ ' $t$, $1 FROM \"Guns\"", {}},
        Case{"SELECT 'it''s', :p", "SELECT 'it''s', $1", {"p"}},
        // Unknown names are written as they stand.
        Case{"SELECT count(*) FROM Somewhere", "SELECT count(*) FROM Somewhere", {}},
        Case{"SELECT 1e5, 10guns", "SELECT 1e5, 10guns", {}}));

// The searches' portable functions become the server's own SQL, nested calls and parentheses
// inside them closed where they close; FOLD stands for the two texts of the folding translate(),
// and each such translate() stands within the replace() calls of the combined letters.
TEST(PortableFunctions, BecomeTheServersSql) {
    const auto& [from, to] = arsenal::data::pg::SearchFolding();
    const auto& [before, after] = arsenal::data::pg::CombinedLetters();
    const std::string fold = "'" + from + "', '" + to + "')" + after;
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT * FROM Guns WHERE arsenal_fold(Model_guns) = arsenal_fold(:Model_guns)",
         "SELECT * FROM \"Guns\" WHERE translate(CAST((\"Model_guns\") AS text), FOLD) = "
         "translate(CAST(($1) AS text), FOLD)"},
        {"SELECT * FROM Kontrol WHERE arsenal_day(Date_take) <= :last"
         " AND arsenal_day(coalesce(nullif(CAST(Date_put AS TEXT), ''), :today)) >= :first",
         "SELECT * FROM \"Kontrol\" WHERE CAST((\"Date_take\") AS date) <= $1"
         " AND CAST((coalesce(nullif(CAST(\"Date_put\" AS TEXT), ''), $2)) AS date) >= $3"},
        {"SELECT ARSENAL_FOLD (arsenal_fold(')')), (1)", "SELECT translate(CAST((translate(CAST((')') AS text), "
                                                         "FOLD)) AS text), FOLD), (1)"},
        // Each argument folded apart, whatever commas stand inside them.
        {"SELECT * FROM Guns WHERE arsenal_contains(coalesce(Model_guns, ','), :t) = 1",
         "SELECT * FROM \"Guns\" WHERE (CASE WHEN strpos(translate(CAST((coalesce(\"Model_guns\", ',')) AS text), "
         "FOLD), translate(CAST(($1) AS text), FOLD)) > 0 THEN 1 ELSE 0 END) = 1"},
        // Without a call the name stays as written.
        {"SELECT arsenal_fold FROM Guns", "SELECT arsenal_fold FROM \"Guns\""},
    };
    for (const auto& [sql, server] : cases) {
        std::string expected = server;
        for (size_t at; (at = expected.find("FOLD)")) != std::string::npos;) {
            expected.replace(at, 5, fold);
        }
        for (size_t at = 0; (at = expected.find("translate(", at)) != std::string::npos; at += before.size() + 10) {
            expected.insert(at, before);
        }
        EXPECT_EQ(PrepareStatement(sql, Stored).sql, expected) << sql;
    }
    // The folding is SearchFold's, letter for letter.
    EXPECT_NE(from.find("Ё"), std::string::npos);
    EXPECT_EQ(arsenal::data::SearchFold(from), arsenal::data::SearchFold(to));
}

TEST(QuoteName, DoublesInnerQuotes) {
    EXPECT_EQ(QuoteName("№_Identifick"), "\"№_Identifick\"");
    EXPECT_EQ(QuoteName("a\"b"), "\"a\"\"b\"");
}

} // namespace
