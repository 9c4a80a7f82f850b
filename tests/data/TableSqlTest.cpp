// A table store's reads as TableSql writes them, run on a real SQLite file: the rows near each
// row, the next match and the position of a key agree with the whole table ordered in the
// program, the NULL rows of a seek asked apart from its range. Orders on a column with NULLs and
// equal values, either way, under a filter and without; a find in the order's field, whose NULL
// rows never match, and in another, which they may.

#include "TestFiles.h"

#include "data/SearchText.h"
#include "data/TableSql.h"
#include "data/sqlite/Functions.h"
#include "data/sqlite/Sqlite.h"
#include "data/sqlite/SqliteDialect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace arsenal::data;

namespace {

struct Stored {
    std::int64_t id;
    std::optional<std::string> name;
    std::int64_t shift;
    const char* town;
};

// Names repeat and are missing, so that the key breaks ties and NULL sorts at an end.
const std::vector<Stored> kRows = {
    {1, "Иванов", 1, "Москва"},        {2, std::nullopt, 0, "Химки"},  {3, "Абрамов", 1, "Подмосковье"},
    {4, "Иванов", 0, "Тверь"},         {5, std::nullopt, 1, "Москва"}, {6, "Фёдоров", 1, "Клин"},
    {7, "Петрова", 0, "МОСКВА"},       {8, "иванова", 1, "Тула"},      {9, "Абрамов", 0, "Химки"},
    {10, std::nullopt, 1, "Москва"},   {11, "Яковлев", 1, "Тверь"},    {12, "Петрова", 1, "Клин"},
    {13, "Ананьев", 0, "Подмосковье"}, {14, "Фёдоров", 0, "Москва"}};

FieldDef Field(const char* name, TFieldType type) {
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

const std::vector<FieldDef> kFields = {Field("ID", ftInteger), Field("Name", ftString), Field("Shift", ftInteger),
                                       Field("Town", ftString)};

struct Case {
    const char* what;
    bool descending;
    bool filtered; // Shift = 1 only
};

class TableSqlTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        path_ = dir_.Path("t.sqlite");
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db_), SQLITE_OK);
        sqlite::RegisterFunctions(db_, path_);
        Execute(
            db_,
            "CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT, Shift INTEGER, Town TEXT); CREATE INDEX TN ON T (Name)",
            path_);
        for (const Stored& r : kRows) {
            Statement s(db_, "INSERT INTO T VALUES (?1, ?2, ?3, ?4)", path_);
            s.BindInteger(1, r.id);
            s.Bind(2, r.name ? Value::FromText(*r.name) : Value());
            s.BindInteger(3, r.shift);
            s.BindText(4, r.town);
            s.Step();
        }
    }
    void TearDown() override { sqlite3_close(db_); }

    // The ids the selection shows, in its order, as the program orders them.
    std::vector<std::int64_t> Expected(const Case& c) const {
        std::vector<Stored> rows;
        std::copy_if(kRows.begin(), kRows.end(), std::back_inserter(rows),
                     [&](const Stored& r) { return !c.filtered || r.shift == 1; });
        std::sort(rows.begin(), rows.end(), [&](const Stored& a, const Stored& b) {
            if (a.name != b.name) {
                // NULL first going up; SQLite compares the texts by their bytes.
                const bool less = !a.name || (b.name && *a.name < *b.name);
                return c.descending ? !less : less;
            }
            return a.id < b.id;
        });
        std::vector<std::int64_t> ids;
        for (const Stored& r : rows) {
            ids.push_back(r.id);
        }
        return ids;
    }

    const Stored& Row(std::int64_t id) const {
        return *std::find_if(kRows.begin(), kRows.end(), [&](const Stored& r) { return r.id == id; });
    }

    // Every statement's ids, in turn, the parts' limits lowered by the rows given before.
    std::vector<std::int64_t> Ids(std::vector<SqlStatement> parts, std::int64_t limit) {
        std::vector<std::int64_t> ids;
        for (SqlStatement& part : parts) {
            if (limit > 0 && static_cast<std::int64_t>(ids.size()) >= limit) {
                break;
            }
            if (limit > 0) {
                part.values.back() = Value::FromInteger(limit - static_cast<std::int64_t>(ids.size()));
            }
            Statement s(db_, part.sql, path_);
            for (size_t i = 0; i < part.values.size(); ++i) {
                s.Bind(static_cast<int>(i + 1), part.values[i]);
            }
            while (s.Step()) {
                ids.push_back(s.ColumnInteger(0));
            }
        }
        return ids;
    }

    std::int64_t Single(const SqlStatement& statement) {
        Statement s(db_, statement.sql, path_);
        for (size_t i = 0; i < statement.values.size(); ++i) {
            s.Bind(static_cast<int>(i + 1), statement.values[i]);
        }
        EXPECT_TRUE(s.Step()) << statement.sql;
        return s.ColumnInteger(0);
    }

    arsenal::test::TempDir dir_;
    std::string path_;
    sqlite3* db_ = nullptr;
};

TEST_P(TableSqlTest, NearFindAndPositionFollowTheOrder) {
    const Case c = GetParam();
    TableSql sql(
        sqlite::SqliteSql(),
        {"\"T\"", {"\"ID\""}, {"\"ID\"", "\"Name\"", "\"Shift\"", "\"Town\""}, "\"ID\", \"Name\", \"Shift\", \"Town\""},
        kFields);
    RowFilter filter;
    if (c.filtered) {
        filter.conditions.push_back({2, FieldCondition::Equals, Value::FromInteger(1)});
    }
    sql.Select(filter, {{1, c.descending}});
    const std::vector<std::int64_t> order = Expected(c);
    ASSERT_EQ(Single(sql.Count()), static_cast<std::int64_t>(order.size()));
    ASSERT_EQ(Ids({sql.Keys(0, 100, false)}, 0), order);

    // Names in the order's field, whose NULL rows never match, and towns in another field, which
    // the NULL names' rows hold too: case and ё folded.
    struct Find {
        int field;
        std::string text;
    };
    const std::vector<Find> finds = {{1, "ИВАН"}, {3, "моск"}};
    const auto matching = [&](const Find& find) {
        return [&](std::int64_t id) {
            const Stored& r = Row(id);
            const std::optional<std::string> value = find.field == 1 ? r.name : std::optional<std::string>(r.town);
            return value && SearchFold(*value).find(SearchFold(find.text)) != std::string::npos;
        };
    };
    for (size_t at = 0; at < order.size(); ++at) {
        const Stored& r = Row(order[at]);
        const RowKey key{{Value::FromInteger(r.id)}};
        const std::vector<SeekColumn> from = sql.SeekFrom({r.name ? Value::FromText(*r.name) : Value()}, key);
        SCOPED_TRACE("from the row " + std::to_string(r.id));
        EXPECT_EQ(Single(sql.RowsBefore(from)), static_cast<std::int64_t>(at));

        std::vector<std::int64_t> after(order.begin() + static_cast<std::ptrdiff_t>(at) + 1, order.end());
        after.resize(std::min<size_t>(after.size(), 3));
        EXPECT_EQ(Ids(sql.Near(from, false, "\"ID\"", 3), 3), after);
        std::vector<std::int64_t> before(order.rend() - static_cast<std::ptrdiff_t>(at), order.rend());
        before.resize(std::min<size_t>(before.size(), 3));
        EXPECT_EQ(Ids(sql.Near(from, true, "\"ID\"", 3), 3), before);

        for (const Find& find : finds) {
            const auto matches = matching(find);
            const auto next = std::find_if(order.begin() + static_cast<std::ptrdiff_t>(at) + 1, order.end(), matches);
            const std::vector<std::int64_t> found = Ids(sql.Find(find.field, find.text, {}, &from, false), 0);
            EXPECT_EQ(found.empty() ? -1 : found.front(), next == order.end() ? -1 : *next) << find.text;
            const auto previous = std::find_if(order.rend() - static_cast<std::ptrdiff_t>(at), order.rend(), matches);
            const std::vector<std::int64_t> back = Ids(sql.Find(find.field, find.text, {}, &from, true), 0);
            EXPECT_EQ(back.empty() ? -1 : back.front(), previous == order.rend() ? -1 : *previous) << find.text;
        }
    }
    for (const Find& find : finds) {
        const auto matches = matching(find);
        const auto first = std::find_if(order.begin(), order.end(), matches);
        const auto last = std::find_if(order.rbegin(), order.rend(), matches);
        EXPECT_EQ(Ids(sql.Find(find.field, find.text, {}, nullptr, false), 0).front(), *first) << find.text;
        EXPECT_EQ(Ids(sql.Find(find.field, find.text, {}, nullptr, true), 0).front(), *last) << find.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, TableSqlTest,
                         ::testing::Values(Case{"up", false, false}, Case{"down", true, false},
                                           Case{"up_filtered", false, true}, Case{"down_filtered", true, true}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.what); });

} // namespace
