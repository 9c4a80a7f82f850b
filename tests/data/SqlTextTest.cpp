// SQL text read as tokens: the parameters, names and tables found in it, and nothing found
// inside literals, quoted names or comments.

#include "data/SqlText.h"
#include "data/DatabaseError.h"
#include "data/SqlMacros.h"

#include <gtest/gtest.h>

using namespace arsenal::data;

// Names are expected in the order written, without their quotes, brackets or a prefix such as
// main. A comma counts only inside a FROM list, so the b of "SELECT a, b" is no table; a name
// defined by WITH and a function called in FROM are left out too.
TEST(SqlText, TablesAreTheNamesAfterFromJoinAndTheCommasOfAFromList) {
    struct Case {
        const char* sql;
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {"SELECT * FROM Guns", {"Guns"}},
        {"select * from guns g, \"Нет такой\" AS n where g.id = n.id", {"guns", "Нет такой"}},
        {"SELECT * FROM Guns g LEFT JOIN [Kontrol] k ON k.ID_G = g.ID_G JOIN `x y` USING (a)",
         {"Guns", "Kontrol", "x y"}},
        {"SELECT * FROM main.Nope", {"Nope"}},
        {"SELECT a, b FROM (SELECT a FROM Inner1, Inner2) WHERE b IN (SELECT c FROM Deep)",
         {"Inner1", "Inner2", "Deep"}},
        {"WITH recent AS (SELECT * FROM Kontrol) SELECT * FROM recent, Guns", {"Kontrol", "Guns"}},
        {"SELECT * FROM pragma_table_info('Guns')", {}},
        {"SELECT 'FROM Fake', \"from\" FROM Real -- FROM Comment\n/* JOIN Block */", {"Real"}},
        {"SELECT 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(TablesNamed(SqlTokens(c.sql)), c.tables);
    }
}

// A doubled quote inside a quoted name comes back as one. An offset on a literal, on a comma or
// past the end of the text gives an empty string, not an error.
TEST(SqlText, TheNameAtAnOffsetKeepsItsQualifierAndQuotes) {
    const std::string sql = "SELECT g.Model, \"Дата \"\"выдачи\"\"\", 'lit' FROM Guns g";
    const auto tokens = SqlTokens(sql);
    EXPECT_EQ(NameAt(tokens, sql.find("g.Model")), "g.Model");
    EXPECT_EQ(NameAt(tokens, sql.find("\"Дата")), "Дата \"выдачи\"");
    EXPECT_EQ(NameAt(tokens, sql.find("'lit'")), "");
    EXPECT_EQ(NameAt(tokens, sql.find(',')), "");
    EXPECT_EQ(NameAt(tokens, sql.size() + 5), "");
}

TEST(SqlText, ParametersAreMarkersOutsideLiteralsNamesAndComments) {
    std::vector<std::string> names;
    for (const SqlToken& t : SqlTokens("SELECT ':a', \":b\", [:c] FROM t -- :d\n WHERE x = :Модель AND y=:e_1 /* :f */ "
                                       "AND z = CAST(w AS TEXT)::g")) {
        if (t.kind == SqlToken::Parameter) {
            names.push_back(t.text);
        }
    }
    // Names come without the colon and in text order. The comment holding :d ends at the newline,
    // so the WHERE after it is read again; the g after a double colon counts as a parameter.
    EXPECT_EQ(names, (std::vector<std::string>{"Модель", "e_1", "g"}));
}

TEST(SqlText, APortableFunctionIsWrittenOutWithItsArgumentsWhereverItIsCalled) {
    // The first argument is used twice, so the cases also show that a whole argument, nested call
    // included, is repeated intact.
    const std::vector<arsenal::data::SqlMacro> macros{
        {"twice", 2, [](const std::vector<std::string>& a) { return "(" + a[0] + " + " + a[1] + " + " + a[0] + ")"; }},
        // What one writes may call another: written out in its turn.
        {"double", 1, [](const std::vector<std::string>& a) { return "twice(" + a[0] + ", 0)"; }},
    };
    // Arguments are split only at the outer commas and trimmed: f(x, y) and 'a,b' each stay one
    // argument. The name matches in any case, but not when quoted or without parentheses. The last
    // case goes in two steps: double(x) becomes twice(x, 0), and that becomes (x + 0 + x).
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT twice(a, :b) FROM t", "SELECT (a + :b + a) FROM t"},
        {"SELECT TWICE( f(x, y) ,  'a,b' )", "SELECT (f(x, y) + 'a,b' + f(x, y))"},
        {"SELECT twice(twice(1, 2), 3)", "SELECT ((1 + 2 + 1) + 3 + (1 + 2 + 1))"},
        {"SELECT 'twice(1, 2)', \"twice\"(1, 2) -- twice(1, 2)",
         "SELECT 'twice(1, 2)', \"twice\"(1, 2) -- twice(1, 2)"},
        {"SELECT twice FROM t", "SELECT twice FROM t"},
        {"SELECT double(x)", "SELECT (x + 0 + x)"},
    };
    for (const auto& [sql, written] : cases) {
        EXPECT_EQ(arsenal::data::ExpandMacros(sql, macros), written) << sql;
    }
    // Too few, too many or no arguments, and a call never closed, must throw instead of passing
    // half-expanded text on.
    for (const char* wrong : {"SELECT twice(1)", "SELECT twice(1, 2, 3)", "SELECT twice()", "SELECT twice(1, 2"}) {
        EXPECT_THROW(arsenal::data::ExpandMacros(wrong, macros), EDatabaseError) << wrong;
    }
}
