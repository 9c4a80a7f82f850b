// Which rows a table shows, in what order, and finding one among them, the same on a register
// file and on the server: orders of fields either way with the key breaking ties, NULL first
// ascending and last descending; filters of several conditions (a text contained, a value, an
// empty value); and the engine's find of the next and the previous row whose value contains a
// text, from the current row, in the order and under the filter shown.

#include "PgServer.h"
#include "Registers.h"
#include "ServerRegister.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <memory>

using arsenal::data::BuildConnectionString;
using arsenal::data::Value;
using arsenal::test::PgClient;
using arsenal::test::PgServer;
using arsenal::test::TempDir;

namespace {

enum class Engine { File, Server };

// Added to the three employees both registers hold (RegisterRows::Engine): a name shared with
// employee 2, telephones missing and empty, an address missing, ё in two names.
const char* const kMoreEmployees =
    R"(INSERT INTO "Sotrudniki" ("ID_S", "FIO", "Telefon", "Adress") VALUES
       (4, 'Петрова Ольга Сергеевна', NULL, 'г. Химки'),
       (5, 'Абрамов Ёжик', '', 'г. Москва'),
       (6, 'Фёдоров', '+7 (912) 000-00-01', NULL))";

class Selection : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::File) {
            path_ = arsenal::test::MakeRegister(dir_);
            arsenal::test::ExecSql(path_, kMoreEmployees);
        } else {
            db_ = arsenal::test::MakeServerRegister(PgServer::Shared());
            path_ = arsenal::test::WriteLink(dir_, PgServer::Shared().SocketUri(db_, "clerk"));
            PgClient(PgServer::Shared().AdminConnInfo(db_)).Exec(kMoreEmployees);
        }
    }
    void TearDown() override { arsenal::data::pg::LinkState::CloseAll(); }

    std::unique_ptr<TADOTable> Open(const std::string& table) {
        auto t = std::make_unique<TADOTable>();
        t->SetName("ADOTable1");
        t->SetConnectionString(BuildConnectionString(path_));
        t->SetTableName(table);
        t->Open();
        return t;
    }

    static std::vector<std::string> Column(TDataSet& t, const std::string& field) {
        std::vector<std::string> values;
        for (t.First(); !t.Eof(); t.Next()) {
            values.push_back(t.FieldByName(field)->AsString());
        }
        return values;
    }

    TempDir dir_;
    std::string db_;
    std::string path_;
};

using Ids = std::vector<std::string>;

TEST_P(Selection, OrdersEitherWayWithTheKeyBreakingTiesAndNullFirstAscending) {
    struct Case {
        const char* order;
        Ids ids;
    };
    const Case cases[] = {
        {"FIO", {"5", "1", "2", "4", "3", "6"}},
        {"FIO DESC", {"6", "3", "2", "4", "1", "5"}}, // the two Петровы still in the key's order
        {"Telefon", {"3", "4", "5", "1", "6", "2"}},  // NULL, NULL, the empty text, then the numbers
        {"Telefon DESC", {"2", "1", "6", "5", "3", "4"}},
        {"Adress;FIO DESC", {"6", "3", "1", "5", "2", "4"}},
        {"ID_S DESC", {"6", "5", "4", "3", "2", "1"}},
        {"", {"1", "2", "3", "4", "5", "6"}},
    };
    auto t = Open("Sotrudniki");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        t->SetIndexFieldNames(c.order);
        EXPECT_EQ(Column(*t, "ID_S"), c.ids);
        // Each row is at the position the order gives it, reached directly and backwards.
        for (size_t i = c.ids.size(); i-- > 0;) {
            t->SetRecNo(static_cast<std::int64_t>(i) + 1);
            EXPECT_EQ(t->FieldByName("ID_S")->AsString(), c.ids[i]);
        }
    }
}

TEST_P(Selection, ChangingTheOrderKeepsTheCurrentRow) {
    auto t = Open("Sotrudniki");
    t->SetRecNo(4); // employee 4
    t->SetIndexFieldNames("FIO DESC");
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "4");
    EXPECT_EQ(t->RecNo(), 4);
    t->SetIndexFieldNames("Telefon");
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "4");
    EXPECT_EQ(t->RecNo(), 2);
}

TEST_P(Selection, FiltersKeepTheRowsPassingEveryCondition) {
    using C = TFilterCondition;
    struct Case {
        const char* name;
        std::vector<C> conditions;
        const char* order;
        Ids ids;
    };
    const Case cases[] = {
        {"empty telephone: NULL or the empty text", {C::Empty("Telefon")}, "", {"3", "4", "5"}},
        {"an address equal", {C::EqualTo("Adress", Value::FromText("г. Химки"))}, "", {"2", "4"}},
        {"a number equal", {C::EqualTo("ID_S", Value::FromInteger(4))}, "", {"4"}},
        {"equal to nothing is empty", {C::EqualTo("Adress", Value())}, "", {"3", "6"}},
        // A cell holding the empty text looks as empty as one holding nothing.
        {"equal to the empty text is empty", {C::EqualTo("Telefon", Value::FromText(""))}, "", {"3", "4", "5"}},
        {"a text contained, ё as е", {C::Containing("FIO", "фед")}, "", {"6"}},
        {"two conditions", {C::EqualTo("Adress", Value::FromText("г. Москва")), C::Empty("Telefon")}, "", {"5"}},
        {"a filter in an order", {C::Empty("Telefon")}, "FIO", {"5", "4", "3"}},
        {"an equal text is not a part of it", {C::EqualTo("FIO", Value::FromText("Петрова"))}, "", {}},
    };
    auto t = Open("Sotrudniki");
    t->SetFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetIndexFieldNames(c.order);
        t->SetFilterConditions(c.conditions);
        EXPECT_EQ(Column(*t, "ID_S"), c.ids);
        EXPECT_EQ(t->RecordCount(), static_cast<std::int64_t>(c.ids.size()));
    }
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 6);
}

TEST_P(Selection, FindMovesToTheNextOrPreviousRowContainingTheText) {
    struct Case {
        const char* name;
        const char* order;
        bool emptyTelefon; // filtered to the rows without a telephone
        int fromRecNo;
        const char* text;
        bool backward;
        TFindResult result;
        const char* id; // the current row afterwards
    };
    // In the order of FIO: 5 Абрамов, 1 Иванов, 2 Петрова, 4 Петрова, 3 Сидоров, 6 Фёдоров.
    const Case cases[] = {
        {"the next one after the current", "FIO", false, 2, "петрова", false, TFindResult::Found, "2"},
        {"the next of two equal", "FIO", false, 3, "ПЕТРОВА", false, TFindResult::Found, "4"},
        {"on from the first past the last", "FIO", false, 4, "петрова", false, TFindResult::Wrapped, "2"},
        {"the previous one", "FIO", false, 6, "петрова", true, TFindResult::Found, "4"},
        {"on from the last past the first", "FIO", false, 3, "петрова", true, TFindResult::Wrapped, "4"},
        {"ё as е", "FIO", false, 1, "федоров", false, TFindResult::Found, "6"},
        {"the only one is the current", "FIO", false, 6, "фёд", false, TFindResult::Wrapped, "6"},
        {"none: the current row stays", "FIO", false, 3, "Ivanov", false, TFindResult::NotFound, "2"},
        {"a part of the name, descending", "FIO DESC", false, 1, "ов", false, TFindResult::Found, "3"},
        {"among the filtered rows only", "FIO", true, 2, "ов", false, TFindResult::Found, "3"},
        {"a wildcard is a character", "", false, 1, "%", false, TFindResult::NotFound, "1"},
    };
    auto t = Open("Sotrudniki");
    t->SetFilterConditions({TFilterCondition::Empty("Telefon")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetFiltered(c.emptyTelefon);
        t->SetIndexFieldNames(c.order);
        t->SetRecNo(c.fromRecNo);
        EXPECT_EQ(t->FindRecord("FIO", c.text, c.backward), c.result);
        EXPECT_EQ(t->FieldByName("ID_S")->AsString(), c.id);
    }
}

TEST_P(Selection, DatesAreFilteredAndFoundAsTheGridShowsThem) {
    // Kontrol: (1, 1, 01.03.2026 08:00:00, 01.03.2026 20:00:00) and (2, 2, 02.03.2026, open).
    auto t = Open("Kontrol");
    struct Case {
        const char* text;
        const char* found; // ID_S of the row found from the first, or "" for none
    };
    const Case cases[] = {
        {"02.03.2026", "2"},
        {"01.03.2026 08:00", "1"},
        {"01.03.2026 08:00:00", "1"}, // a whole moment, found by the index on a server
        {"02.03.2026 00:00:00", ""},  // shown as the day alone
        {"01.03", "1"},
        {"2026-03", ""},  // the stored form is not what anyone sees
        {"00:00:00", ""}, // nor the midnight the grid leaves out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        t->SetFiltered(false);
        t->Last();
        const TFindResult result = t->FindRecord("Date_take", c.text, false);
        EXPECT_EQ(result == TFindResult::NotFound ? "" : t->FieldByName("ID_S")->AsString(), c.found);
        t->SetFilterConditions({TFilterCondition::Containing("Date_take", c.text)});
        t->SetFiltered(true);
        EXPECT_EQ(Column(*t, "ID_S"), *c.found ? Ids{c.found} : Ids{});
    }
    t->SetFilterConditions({TFilterCondition::Empty("Date_put")});
    EXPECT_EQ(Column(*t, "ID_S"), Ids{"2"});
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::File ? "File" : "Server";
}

INSTANTIATE_TEST_SUITE_P(Engines, Selection, ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
