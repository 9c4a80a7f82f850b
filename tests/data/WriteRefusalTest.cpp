// A write the table's own rules refuse is told in Russian, naming the field or fields the rule
// is about as the file defines them, with nothing of the engine's English text; the row stays in
// editing and nothing is stored.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

// Each case breaks one rule of the table through a dataset of its own, then checks the message,
// the editing state and the file.
TEST(WriteRefusal, NamesTheFieldsTheRuleIsAbout) {
    TempDir dir;
    std::string file = dir.Path("rules.db");
    // The default on `name` lets new rows leave it out without breaking its NOT NULL, so a case
    // meets only the rule it is about.
    ExecSql(file, "CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER NOT NULL, b TEXT, c TEXT,"
                  " name TEXT NOT NULL DEFAULT 'x', code TEXT UNIQUE, CHECK (length(b) < 5), UNIQUE (b, c));"
                  "INSERT INTO t VALUES (1, 1, 'p', 'q', 'first', 'k1'), (2, 2, 'p', 'r', 'second', 'k2')");
    struct Case {
        const char* what;
        int recNo; // 0: a new row
        std::vector<std::pair<const char*, const char*>> values;
        const char* message;
    };
    // In the update case, record 2 holds ('p', 'r') in b and c; setting c to 'q' makes it ('p',
    // 'q'), the pair of record 1. The word in the check case has 7 characters where fewer than 5
    // are allowed.
    const Case cases[] = {
        {"a required field left out", 0, {{"b", "z"}}, "Поле \"a\" таблицы \"t\" должно быть заполнено."},
        {"a required field emptied", 1, {{"name", ""}}, "Поле \"name\" таблицы \"t\" должно быть заполнено."},
        {"a check", 0, {{"a", "3"}, {"b", "длинный"}}, "Строка не прошла проверку, заданную в таблице \"t\"."},
        {"a unique pair",
         0,
         {{"a", "3"}, {"b", "p"}, {"c", "q"}},
         "Сочетание значений полей \"b\", \"c\" уже есть в другой строке таблицы \"t\"."},
        {"a unique pair on update",
         2,
         {{"c", "q"}},
         "Сочетание значений полей \"b\", \"c\" уже есть в другой строке таблицы \"t\"."},
        {"a unique field", 2, {{"code", "k1"}}, "Значение поля \"code\" уже есть в другой строке таблицы \"t\"."},
        {"the row key", 0, {{"id", "2"}, {"a", "5"}}, "Значение поля \"id\" уже есть в другой строке таблицы \"t\"."},
    };
    // One snapshot serves all cases, because none of them may change the file.
    const auto before = QueryRows(file, "SELECT * FROM t ORDER BY id");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dataset each time, since the refused one is still in editing when its case ends.
        TADOTable t;
        t.SetConnectionString(BuildConnectionString(file));
        t.SetTableName("t");
        t.Open();
        if (c.recNo == 0) {
            t.Append();
        } else {
            t.SetRecNo(c.recNo);
            t.Edit();
        }
        for (const auto& [field, value] : c.values) {
            t.FieldByName(field)->SetAsString(value);
        }
        // Remembered before Post, as it differs by case: inserting for a new row, editing for an
        // existing one.
        const TDataSetState state = t.State();
        try {
            t.Post();
            ADD_FAILURE() << "stored";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.GetKind(), EDatabaseError::Kind::Constraint);
            // The engine's own code must survive beside the translated message.
            EXPECT_NE(e.ExtendedCode(), 0);
        }
        EXPECT_EQ(t.State(), state);
        EXPECT_EQ(QueryRows(file, "SELECT * FROM t ORDER BY id"), before);
    }
}
