// The command dataset on a file: SQL text with named parameters (bound by value on every engine:
// EngineContractTest.cpp), exact counts, rows read forward and back, and nothing but queries.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

namespace {

// Each test gets a fresh register and a dataset that is set up but not open. Members are destroyed
// in reverse order, so q goes before the directory object its file was made in.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = MakeRegister(dir);
        q.SetName("ADODataSet1");
        q.SetConnectionString(BuildConnectionString(file));
    }
    // The clerk's post of the first weapon's model through the table, on a connection of its own.
    void PostThroughTheTable(const std::string& model) {
        TADOTable t;
        t.SetConnectionString(BuildConnectionString(file));
        t.SetTableName("Guns");
        t.Open();
        t.Edit();
        t.FieldByName("Model_guns")->SetAsString(model);
        t.Post();
        // The read goes to the file itself and not through the table's dataset, so it shows that
        // the post really arrived there.
        EXPECT_EQ(QueryOne(file, "SELECT Model_guns FROM Guns WHERE ID_G = 1"), model);
    }
    // Opens the query and returns the refusal's text. A query that opens gives an empty string, in
    // which no expected fragment can be found, so an unexpected success fails the caller's check
    // too.
    std::string Error() {
        try {
            q.Open();
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        return "";
    }
    TempDir dir;
    std::string file;
    TADODataSet q;
};

} // namespace

TEST_F(QueryTest, ParametersAreParsedOutsideQuotesAndCommentsAndKeepTheirValues) {
    // Of the six distinct spellings after a colon, :skip and :alsoskip stand in quotes and
    // :comment and :block in comments, where the line comment ends at the line break. That leaves
    // :id, :model and :ID, and the first and last are one parameter, so the count is 2 and the
    // first spelling gives the name.
    q.SetCommandText("SELECT ':skip', \":alsoskip\" FROM Guns -- :comment\n"
                     "WHERE ID_G = :id OR Model_guns = :model /* :block */ OR ID_S = :ID");
    ASSERT_EQ(q.Parameters().Count(), 2);
    EXPECT_EQ(q.Parameters().Items(0).Name(), "id");
    EXPECT_EQ(q.Parameters().Items(1).Name(), "model");
    q.Parameters().ParamByName("model").SetValue("МР-133");
    // New text is parsed anew: a parameter that is still named keeps its value, and one no longer
    // named is gone.
    q.SetCommandText("SELECT * FROM Guns WHERE Model_guns = :model");
    EXPECT_EQ(q.Parameters().ParamByName("MODEL").Value(), "МР-133");
    EXPECT_THROW(q.Parameters().ParamByName("id"), EDatabaseError);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    // The text cannot be changed under an open result. The refusal leaves the dataset open as it
    // was.
    EXPECT_THROW(q.SetCommandText("SELECT 1"), EDatabaseError);
    EXPECT_TRUE(q.Active());
}

TEST_F(QueryTest, ReportQueryGivesEveryFieldInOrderAndAnExactCount) {
    q.SetCommandText("SELECT * FROM Kontrol");
    q.Open();
    ASSERT_EQ(q.FieldCount(), 4);
    EXPECT_EQ(q.Fields(0)->FieldName(), "ID_S");
    EXPECT_EQ(q.Fields(3)->FieldName(), "Date_put");
    EXPECT_EQ(q.Fields(2)->DataType(), ftDateTime);
    EXPECT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.Fields(2)->AsString(), "01.03.2026 08:00:00");
    EXPECT_EQ(q.MoveBy(1), 1);
    EXPECT_EQ(q.Fields(3)->AsString(), "");
    // At the last row there is no step left to make: MoveBy returns 0, and the attempt is what
    // sets Eof.
    EXPECT_EQ(q.MoveBy(1), 0);
    EXPECT_TRUE(q.Eof());
    EXPECT_FALSE(q.CanModify());
    EXPECT_THROW(q.Edit(), EDatabaseError);
    EXPECT_THROW(q.Insert(), EDatabaseError);
}

TEST_F(QueryTest, AnEmptyResultHasNoRowAndFirstFindsNothingWithoutError) {
    // The condition is false for every row, yet the statement still has columns. The four fields
    // therefore exist, and reading one without a current row gives empty text.
    q.SetCommandText("SELECT * FROM Guns WHERE 0");
    q.Open();
    q.First();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_EQ(q.Fields(0)->AsString(), "");
    EXPECT_EQ(q.FieldCount(), 4);
}

TEST_F(QueryTest, LongResultsStreamForwardAndBack) {
    ExecSql(file, "CREATE TABLE Big (n INTEGER); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                  "WHERE i < 3000) INSERT INTO Big SELECT i FROM c");
    // The closing semicolon is accepted: with nothing after it, this is still a single statement.
    q.SetCommandText("SELECT n FROM Big ORDER BY n DESC;");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3000);
    int expected = 3000;
    // The counter starts at 3000 and falls by one for each row, so a skipped or repeated row fails
    // at once, and ending on 0 shows that the walk covered the whole result.
    for (q.First(); !q.Eof(); q.Next()) {
        ASSERT_EQ(q.Fields(0)->AsString(), std::to_string(expected--));
    }
    EXPECT_EQ(expected, 0);
    q.SetRecNo(10); // far behind the window: read again from the start
    // In descending order record r holds 3001 - r, so record 10 holds 2991. View row 1500, counted
    // from 0, is record 1501 and holds 1500.
    EXPECT_EQ(q.Fields(0)->AsString(), "2991");
    q.Last();
    EXPECT_EQ(q.Fields(0)->AsString(), "1");
    EXPECT_EQ(q.ViewText(1500, 0), "1500");
}

TEST_F(QueryTest, OnlyASingleReadingStatementRuns) {
    std::string before = ReadBytes(file);
    struct Case {
        const char* sql;
        const char* fragment;
    };
    // DELETE with RETURNING does give rows, so having result columns is not enough to pass as a
    // query. The messages for missing names keep a field's alias, as in g.Model, but drop the
    // schema from main.Oruzhie.
    const Case cases[] = {
        {"DELETE FROM Kontrol", "не возвращает строк"},
        {"UPDATE Guns SET Model_guns = 'x'", "не возвращает строк"},
        {"DELETE FROM Kontrol RETURNING *", "не возвращает строк"},
        {"SELECT * FROM Guns; DELETE FROM Guns", "больше одного запроса"},
        {"", "пуст"},
        {"SELECT * FROM Oruzhie", "нет таблицы \"Oruzhie\""},
        {"SELECT Model FROM Guns", "нет поля \"Model\""},
        {"SELECT g.Model FROM Guns g", "нет поля \"g.Model\""},
        {"SELECT * FROM Guns g JOIN \"Нет такой\" n ON 1", "нет таблицы \"Нет такой\""},
        {"SELECT * FROM main.Oruzhie", "нет таблицы \"Oruzhie\""},
        {"SELEKT 1", "не выполнен"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        q.SetCommandText(c.sql);
        std::string error = Error();
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // Being closed after a refusal also matters for the next case, because the command text
        // cannot be set while the dataset is open.
        EXPECT_FALSE(q.Active());
    }
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(QueryTest, WithoutAConnectionStringOpeningFails) {
    TADODataSet none;
    none.SetCommandText("SELECT * FROM Guns WHERE Model_guns = :m");
    try {
        none.SetActive(true);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "База данных не подключена: сначала подключитесь к файлу базы данных.");
    }
    EXPECT_FALSE(none.Active());
    EXPECT_EQ(none.CommandText(), "SELECT * FROM Guns WHERE Model_guns = :m");
}

TEST_F(QueryTest, FilterAppliesToAQueryResult) {
    q.SetCommandText("SELECT ID_S, FIO FROM Sotrudniki");
    q.SetFilterConditions({TFilterCondition::Containing("fio", "ОВ")});
    q.SetFiltered(true);
    q.Open();
    std::vector<std::string> ids;
    for (q.First(); !q.Eof(); q.Next()) {
        ids.push_back(q.Fields(0)->AsString());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
    q.SetFilterConditions({TFilterCondition::Containing("FIO", "пётр")}); // Пётр, and Петрова: ё is е for a search
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Fields(0)->AsString(), "2");
    q.SetFiltered(false);
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(QueryTest, AResultIsOrderedFilteredAndSearchedAsATableIs) {
    // Sotrudniki: 1 Иванов Иван Иванович, 2 Петрова Ольга Сергеевна, 3 Сидоров Пётр Ильич (no phone).
    q.SetCommandText("SELECT ID_S, FIO, Telefon FROM Sotrudniki");
    q.Open();
    q.SetOrder({{"FIO", true}});
    std::vector<std::string> ids;
    for (q.First(); !q.Eof(); q.Next()) {
        ids.push_back(q.Fields(0)->AsString());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "2", "1"}));
    // In that order: found after the current row, before it, and on from the other end.
    q.First();
    EXPECT_EQ(q.FindRecord("FIO", "ИВАН", false), TFindResult::Found);
    EXPECT_EQ(q.Fields(0)->AsString(), "1");
    EXPECT_EQ(q.FindRecord("FIO", "ильич", true), TFindResult::Found);
    EXPECT_EQ(q.Fields(0)->AsString(), "3");
    EXPECT_EQ(q.FindRecord("FIO", "сергеевна", true), TFindResult::Wrapped);
    EXPECT_EQ(q.Fields(0)->AsString(), "2");
    EXPECT_EQ(q.FindRecord("FIO", "Smith", false), TFindResult::NotFound);
    EXPECT_EQ(q.Fields(0)->AsString(), "2");
    q.SetFilterConditions({TFilterCondition::Empty("Telefon")});
    q.SetFiltered(true);
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0)->AsString(), "3");
    q.SetFilterConditions({TFilterCondition::EqualTo("ID_S", arsenal::data::Value::FromInteger(2))});
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(1)->AsString(), "Петрова Ольга Сергеевна");
}

TEST_F(QueryTest, AResultOnScreenLeavesTheFileFreeForPosts) {
    // The search window shows a query's rows while the clerk goes on editing the table through
    // its own connection: the query must hold no lock that would make the post wait and fail.
    q.SetCommandText("SELECT * FROM Guns");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        q.Fields(1)->AsString();
    }
    PostThroughTheTable("ТОЗ-34");
    q.First(); // the result reads again afterwards
    EXPECT_EQ(q.Fields(0)->AsString(), "1");
}

TEST_F(QueryTest, AResultReadPartWayLetsThePostThroughAndReadsOnFromTheSameRow) {
    // A results window shows the first screen of a long result; the rest is read as the clerk
    // scrolls. The statement stopped part way must not keep the clerk's own post out of the file.
    ExecSql(file, "CREATE TABLE Big (n INTEGER); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                  "WHERE i < 3000) INSERT INTO Big SELECT i FROM c");
    q.SetCommandText("SELECT n FROM Big ORDER BY n");
    q.Open();
    // View row 20 is the 21st record, so reading stops far short of the 3000 rows, and the post
    // that follows meets a result that is only part read.
    ASSERT_EQ(q.ViewText(20, 0), "21");
    PostThroughTheTable("ТОЗ-34");
    // The rows straight after the first screen and the very last one must hold their own numbers:
    // reading on may neither repeat nor skip a row because of the post.
    for (int row : {100, 101, 2999}) {
        EXPECT_EQ(q.ViewText(row, 0), std::to_string(row + 1)) << "read on after the post";
    }
}
