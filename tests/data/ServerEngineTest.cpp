// What the server engine does beyond the engine's contract (EngineContractTest.cpp, run on the
// server too): the register's fields and values in the same text forms as a file, the log's hidden
// key, the server's refusals and a role's missing right in clear messages, the server's types,
// tables it cannot write, and the report's query over a server that keeps no order of its own.

#include "ErrorOf.h"
#include "LinkDatasets.h"
#include "ServerRegisterTest.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/References.h"
#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using arsenal::data::BuildConnectionString;
using arsenal::test::PgClient;
using arsenal::test::PgServer;
using arsenal::test::TempDir;
using Kind = EDatabaseError::Kind;

namespace {

class ServerEngine : public arsenal::test::ServerRegisterTest {
protected:
    static std::unique_ptr<TADOTable> Table(const std::string& link, const std::string& name) {
        return arsenal::test::OpenTable(link, name);
    }
    static std::unique_ptr<TADODataSet> Query(const std::string& link, const std::string& sql) {
        return arsenal::test::CommandDataSet(link, sql);
    }
    static std::vector<std::string> Column(TDataSet& d, const std::string& field) {
        return arsenal::test::ColumnOf(d, field);
    }
    // The error `f` raises; fails the test when it raises none.
    static EDatabaseError ErrorOf(const std::function<void()>& f) {
        std::optional<EDatabaseError> e = arsenal::test::ErrorOf(f);
        EXPECT_TRUE(e) << "no error";
        return e.value_or(EDatabaseError(""));
    }
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ServerEngine, TablesShowTheirFieldsAndValuesAsOnAFile) {
    auto employees = Table(link_, "Sotrudniki");
    ASSERT_EQ(employees->FieldCount(), 5);
    EXPECT_EQ(employees->RecordCount(), 3);
    EXPECT_EQ(employees->Fields(0)->FieldName(), "ID_S");
    EXPECT_EQ(employees->FieldByName("FIO")->Size(), 50);
    EXPECT_TRUE(employees->FieldByName("FIO")->Required());
    EXPECT_FALSE(employees->FieldByName("ID_S")->Required()); // numbered by the server
    EXPECT_EQ(Column(*employees, "FIO"),
              (std::vector<std::string>{"Иванов Иван Иванович", "Петрова Ольга Сергеевна", "Сидоров Пётр Ильич"}));
    // "guns" opens Guns, and the numero sign's field is there.
    auto guns = Table(link_, "guns");
    // The name stays as the caller wrote it, although the server's table is "Guns".
    EXPECT_EQ(guns->TableName(), "guns");
    EXPECT_EQ(Column(*guns, "№_Identifick"), (std::vector<std::string>{"ИЛ 001", "ИЛ 002", "ИЛ 003"}));
    // The third weapon has no holder, and its NULL reads as an empty text.
    EXPECT_EQ(Column(*guns, "ID_S"), (std::vector<std::string>{"1", "2", ""}));
    // The log's hidden key is no field; dates read as on a file.
    auto log = Table(link_, "Kontrol");
    ASSERT_EQ(log->FieldCount(), 4);
    EXPECT_EQ(log->FindField("arsenal_key"), nullptr);
    EXPECT_EQ(log->FieldByName("Date_take")->DataType(), ftDateTime);
    // A time of midnight is not shown: the second row reads as a date alone, the first with its
    // hours.
    EXPECT_EQ(Column(*log, "Date_take"), (std::vector<std::string>{"01.03.2026 08:00:00", "02.03.2026"}));
    EXPECT_EQ(Column(*log, "Date_put"), (std::vector<std::string>{"01.03.2026 20:00:00", ""}));
    EXPECT_TRUE(log->CanModify());
}

// The log has no key of its own: the hidden identity column tells its rows apart, and a row typed
// with its dates is stored, read back and deleted by it.
TEST_F(ServerEngine, ALogRowIsInsertedWithItsDatesAndDeletedByItsHiddenKey) {
    auto log = Table(link_, "Kontrol");
    log->Insert();
    log->FieldByName("ID_S")->SetAsString("3");
    log->FieldByName("ID_G")->SetAsString("3");
    log->FieldByName("Date_take")->SetAsString("14.12.2026 08:00");
    log->Post();
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Kontrol\" WHERE \"ID_S\" = 3 AND \"Date_take\" = '2026-12-14 08:00'"),
              "1");
    EXPECT_EQ(log->RecordCount(), 3);
    EXPECT_EQ(log->FieldByName("Date_take")->AsString(), "14.12.2026 08:00:00");

    log->Delete();
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Kontrol\""), "2");
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Kontrol\" WHERE \"ID_S\" = 3"), "0");
}

TEST_F(ServerEngine, TheServersRefusalsAreToldForTheTableAndTheRowIsKept) {
    struct Case {
        const char* table;
        std::function<void(TADOTable&)> act;
        const char* says;
    };
    const Case cases[] = {
        {"Sotrudniki",
         [](TADOTable& t) {
             t.Insert();
             t.FieldByName("Telefon")->SetAsString("555");
             t.Post();
         },
         "Поле \"FIO\" таблицы \"Sotrudniki\" должно быть заполнено."},
        {"Guns",
         [](TADOTable& t) {
             t.Insert();
             t.FieldByName("Model_guns")->SetAsString("МР-71");
             t.FieldByName("№_Identifick")->SetAsString("ИЛ 002");
             t.Post();
         },
         "Значение поля \"№_Identifick\" уже есть в другой строке таблицы \"Guns\"."},
        // A number no employee has: the field refuses it as typed, and the server's own check,
        // met by a value that reaches it another way, says the same.
        {"Kontrol",
         [](TADOTable& t) {
             t.Insert();
             t.FieldByName("Date_take")->SetAsString("1.3.2026 8:00");
             t.FieldByName("ID_S")->SetAsString("99");
         },
         "Поле \"ID_S\" может ссылаться только на строку таблицы \"Sotrudniki\", а строки с ID_S = 99 в ней нет."},
        {"Kontrol",
         [](TADOTable& t) {
             t.Insert();
             t.SetFieldValue(t.FieldByName("ID_S")->Index(), arsenal::data::Value::FromInteger(99));
             t.Post();
         },
         "Поле \"ID_S\" может ссылаться только на строку таблицы \"Sotrudniki\", а строки с ID_S = 99 в ней нет."},
        {"Sotrudniki", [](TADOTable& t) { t.Delete(); },
         "Строку таблицы \"Sotrudniki\" нельзя удалить: на неё ссылаются строки другой таблицы."},
    };
    for (const Case& c : cases) {
        auto table = Table(link_, c.table);
        const std::string before = Stored(std::string("SELECT count(*) FROM \"") + c.table + "\"");
        const EDatabaseError e = ErrorOf([&] { c.act(*table); });
        EXPECT_EQ(std::string(e.what()), c.says);
        EXPECT_EQ(Stored(std::string("SELECT count(*) FROM \"") + c.table + "\""), before) << c.says;
        if (table->State() == dsInsert) {
            // The typed row stays, ready to be corrected.
            EXPECT_TRUE(table->Modified()) << c.says;
        }
    }
}

TEST_F(ServerEngine, ARightTheRoleLacksIsTheServersRefusalNamed) {
    // Only the right to delete is taken away, and before the table is opened. Since the role can
    // still insert and update, CanModify stays true, and the missing right shows itself when the
    // server refuses the delete.
    Server().Exec("REVOKE DELETE ON \"Kontrol\" FROM clerk", db_);
    auto log = Table(link_, "Kontrol");
    EXPECT_TRUE(log->CanModify());
    const EDatabaseError e = ErrorOf([&] { log->Delete(); });
    EXPECT_EQ(e.GetKind(), Kind::ReadOnly);
    EXPECT_TRUE(Contains(e.what(), "У пользователя \"clerk\" нет права удалять строки таблицы \"Kontrol\""))
        << e.what();
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Kontrol\""), "2");
}

// A find in a field of numbers that refer to another table takes, as the grid gives them, the
// numbers of the rows whose names hold the text: the server searches, in the order shown.
TEST_F(ServerEngine, AFindTakesTheNumbersOfTheRowsNamedToo) {
    Other().Exec("INSERT INTO \"Kontrol\" (\"ID_S\", \"ID_G\", \"Date_take\")"
                 " VALUES (3, 3, '2026-03-03 08:00:00'), (2, 1, '2026-03-04 08:00:00')");
    auto t = Table(link_, "Kontrol");
    const auto lookup = t->Reference(t->FieldByName("ID_S")->Index());
    ASSERT_NE(lookup, nullptr);
    std::vector<std::string> named;
    for (const arsenal::data::ReferenceChoice& row : lookup->Matching("петрова", 10)) {
        named.push_back(row.key);
    }
    EXPECT_EQ(named, std::vector<std::string>{"2"});
    // Newest first: (2, 1), (3, 3), (2, 2), (1, 1).
    t->SetIndexFieldNames("Date_take DESC");
    t->First();
    EXPECT_EQ(t->FindRecord("ID_S", "петрова", false, named), TFindResult::Found);
    EXPECT_EQ(t->FieldByName("ID_G")->AsString(), "2");
    EXPECT_EQ(t->FindRecord("ID_S", "петрова", false, named), TFindResult::Wrapped);
    EXPECT_EQ(t->FieldByName("ID_G")->AsString(), "1");
    EXPECT_EQ(t->FindRecord("ID_S", "петрова", true, named), TFindResult::Wrapped);
    EXPECT_EQ(t->FieldByName("ID_G")->AsString(), "2");
    // A number is found by its digits; without the names' numbers a name is not a number.
    EXPECT_EQ(t->FindRecord("ID_S", "3", false), TFindResult::Wrapped);
    EXPECT_EQ(t->FieldByName("ID_G")->AsString(), "3");
    EXPECT_EQ(t->FindRecord("ID_S", "петрова", false), TFindResult::NotFound);
}

TEST_F(ServerEngine, TheReportsQueryGivesEveryFieldAndTheExactCount) {
    // 1 + i % 3 gives 1, 2 and 3 in turn, which are employees and weapons that exist, so the
    // references hold. Date_put is left out and stays NULL in all thousand rows.
    Other().Exec("INSERT INTO \"Kontrol\" (\"ID_S\", \"ID_G\", \"Date_take\")"
                 " SELECT 1 + i % 3, 1 + i % 3, '2026-01-01'::timestamp + i * interval '1 hour'"
                 " FROM generate_series(1, 1000) AS i");
    auto q = Query(link_, "SELECT * FROM Kontrol");
    q->SetActive(true);
    ASSERT_EQ(q->FieldCount(), 4);
    EXPECT_EQ(q->Fields(3)->FieldName(), "Date_put");
    EXPECT_EQ(q->RecordCount(), 1002);
    // Counts the sessions in this database that hold a transaction open without working. The
    // session that asks is active at that moment and does not count itself.
    const std::string idle = "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                             " AND state = 'idle in transaction'";
    // Open and on screen, the result holds no transaction open on the server.
    EXPECT_EQ(Stored(idle), "0");
    std::int64_t rows = 0;
    std::int64_t withoutPut = 0;
    for (q->First(); !q->Eof(); q->MoveBy(1)) {
        ++rows;
        withoutPut += q->Fields(3)->AsString().empty() ? 1 : 0;
    }
    EXPECT_EQ(rows, 1002);
    // The thousand added rows and one of the register's two have no Date_put.
    EXPECT_EQ(withoutPut, 1001);
    // Asked again after the walk, because fetching the rows must not leave a transaction open
    // either.
    EXPECT_EQ(Stored(idle), "0");
}

// The server keeps no order of its own: an updated row moves to the end of what it reads. The
// report's query of a whole table gives the rows in the order of the key, as the grid shows them.
TEST_F(ServerEngine, TheReportsQueryGivesTheRowsInTheOrderOfTheKey) {
    // In PostgreSQL even an update to the same value writes the row anew, so reading without an
    // order could give 2, 3, 1.
    Other().Exec("UPDATE \"Guns\" SET \"Model_guns\" = \"Model_guns\" WHERE \"ID_G\" = 1");
    // The order must be kept however the whole table is asked for: with a bare name, or in small
    // letters with a quoted name and a closing semicolon.
    for (const char* sql : {"SELECT * FROM Guns", "select * from \"Guns\";"}) {
        auto q = Query(link_, sql);
        q->SetActive(true);
        std::vector<std::string> ids;
        for (q->First(); !q->Eof(); q->MoveBy(1)) {
            ids.push_back(q->FieldByName("ID_G")->AsString());
        }
        EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"})) << sql;
    }
}

TEST_F(ServerEngine, NumbersYesNoAndDatesReadAndWriteBack) {
    // An administrator creates the table, so the clerk needs rights on it, and on the sequence
    // behind the serial key as well.
    Other().Exec("CREATE TABLE \"Учёт\" (id serial PRIMARY KEY, flag boolean, price numeric(10, 2), ratio double "
                 "precision, day date, note text);"
                 "INSERT INTO \"Учёт\" (flag, price, ratio, day, note) VALUES (true, 12.50, 0.1, '2026-03-08', NULL);"
                 "GRANT ALL ON \"Учёт\" TO clerk; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO clerk");
    // The name is found without regard to case in Cyrillic too: the table is called "Учёт".
    auto t = Table(link_, "учёт");
    EXPECT_EQ(t->FieldByName("flag")->DataType(), ftBoolean);
    EXPECT_EQ(t->FieldByName("flag")->AsString(), "True");
    // The two decimals of the column are kept, so the price reads 12.50 and not 12.5.
    EXPECT_EQ(t->FieldByName("price")->AsString(), "12.50");
    EXPECT_EQ(t->FieldByName("ratio")->AsString(), "0.1");
    EXPECT_EQ(t->FieldByName("day")->AsString(), "08.03.2026");
    // Written as read, the values compare equal: no false "changed by another user".
    t->Edit();
    t->FieldByName("note")->SetAsString("проверено");
    t->Post();
    // The second edit starts from the row as the first Post left it, with no refresh between, so
    // the dataset must hold the stored values to compare with.
    t->Edit();
    t->FieldByName("flag")->SetAsString("False");
    // A decimal comma is accepted, and the server stores 2.5.
    t->FieldByName("ratio")->SetAsString("2,5");
    t->FieldByName("day")->SetAsString("09.03.2026");
    t->Post();
    EXPECT_EQ(Stored("SELECT flag::text || ' ' || price || ' ' || ratio || ' ' || day || ' ' || note FROM \"Учёт\""),
              "false 12.50 2.5 2026-03-09 проверено");
}

// numeric keeps every digit: typed, stored, shown and compared as the text of its digits.
TEST_F(ServerEngine, NumericValuesKeepEveryDigitBothWays) {
    Other().Exec("CREATE TABLE \"Суммы\" (id serial PRIMARY KEY, big numeric, price numeric(10, 2), note text);"
                 "INSERT INTO \"Суммы\" (big, price) VALUES (0.1, 12.50);"
                 "GRANT ALL ON \"Суммы\" TO clerk; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO clerk");
    auto t = Table(link_, "Суммы");
    EXPECT_EQ(t->FieldByName("big")->DataType(), ftFMTBcd);
    EXPECT_EQ(t->FieldByName("price")->AsString(), "12.50");
    for (const char* typed : {"123456789012345678901234567890.1234567891", "98765432109876543210.000000000001"}) {
        SCOPED_TRACE(typed);
        t->Edit();
        t->FieldByName("big")->SetAsString(typed);
        t->Post();
        EXPECT_EQ(Stored("SELECT big::text FROM \"Суммы\""), typed);
        EXPECT_EQ(t->FieldByName("big")->AsString(), typed);
        // Posted again as read: the exact value compares equal, no false "changed by another user".
        t->Edit();
        t->FieldByName("note")->SetAsString(typed);
        t->Post();
    }
    t->Insert();
    t->FieldByName("big")->SetAsString("-0,000000000000000000000000000001");
    t->FieldByName("price")->SetAsString("99999999.99");
    t->Post();
    EXPECT_EQ(Stored("SELECT big::text || ' ' || price FROM \"Суммы\" ORDER BY id DESC LIMIT 1"),
              "-0.000000000000000000000000000001 99999999.99");
    // What the column cannot keep is refused as it is typed, not rounded by the server.
    t->Edit();
    EXPECT_TRUE(Contains(ErrorOf([&] { t->FieldByName("price")->SetAsString("1.005"); }).what(), "2 цифр"));
    EXPECT_TRUE(Contains(ErrorOf([&] { t->FieldByName("price")->SetAsString("123456789"); }).what(), "8 цифр"));
    t->Cancel();
}

TEST_F(ServerEngine, ATableWithoutAKeyOrAViewIsReadOnlyWithTheReason) {
    // The table has no key and holds two equal rows, so a write could not say which of them it
    // means. All rights are granted, which leaves the missing key and the view as the reasons for
    // the refusals.
    Other().Exec("CREATE TABLE loose (a int, b text); INSERT INTO loose VALUES (1, 'x'), (1, 'x');"
                 "CREATE VIEW \"Выданное\" AS SELECT * FROM \"Kontrol\" WHERE \"Date_put\" IS NULL;"
                 "GRANT ALL ON loose, \"Выданное\" TO clerk");
    auto loose = Table(link_, "LOOSE");
    EXPECT_EQ(loose->RecordCount(), 2);
    EXPECT_FALSE(loose->CanModify());
    EXPECT_TRUE(Contains(ErrorOf([&] { loose->Edit(); }).what(), "строки нельзя отличить"));
    auto view = Table(link_, "Выданное");
    EXPECT_EQ(view->RecordCount(), 1);
    // The view takes every column of the log, the hidden key included, and the key must not appear
    // as a field here either.
    EXPECT_EQ(view->FindField("arsenal_key"), nullptr);
    EXPECT_TRUE(Contains(ErrorOf([&] { view->Edit(); }).what(), "представление"));
}

} // namespace
namespace {

// A money column is an exact number too: typed with a comma or a point, never read by the server
// in its own monetary form (where a comma groups thousands), shown without a currency sign.
TEST_F(ServerEngine, MoneyIsTypedAndShownAsAnExactNumber) {
    Other().Exec("CREATE TABLE \"Касса\" (id serial PRIMARY KEY, sum money, note text);"
                 "INSERT INTO \"Касса\" (sum) VALUES (12.5);"
                 "GRANT ALL ON \"Касса\" TO clerk; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO clerk");
    auto t = Table(link_, "Касса");
    EXPECT_EQ(t->FieldByName("sum")->DataType(), ftFMTBcd);
    EXPECT_EQ(t->FieldByName("sum")->AsString(), "12.50");
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"1234,50", "1234.50"}, {"1234.5", "1234.50"}, {"-5", "-5.00"}, {"+0,07", "0.07"}, {"007", "7.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        t->Edit();
        t->FieldByName("sum")->SetAsString(c.typed);
        t->Post();
        EXPECT_EQ(Stored("SELECT sum::numeric::text FROM \"Касса\""), c.stored);
        EXPECT_EQ(t->FieldByName("sum")->AsString(), c.stored);
        // The row as read compares equal to what is stored: another field posts.
        t->Edit();
        t->FieldByName("note")->SetAsString(c.typed);
        t->Post();
    }
    t->Edit();
    EXPECT_TRUE(Contains(ErrorOf([&] { t->FieldByName("sum")->SetAsString("1.005"); }).what(), "2 цифр"));
    t->Cancel();
    t->Insert();
    t->FieldByName("sum")->SetAsString("99,99");
    t->Post();
    EXPECT_EQ(Stored("SELECT string_agg(sum::numeric::text, ' ' ORDER BY id) FROM \"Касса\""), "7.00 99.99");
    t->Delete();
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Касса\""), "1");
}

} // namespace
