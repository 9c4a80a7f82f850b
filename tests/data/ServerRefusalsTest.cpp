// What a DBA sets up on the server, met by a clerk: a trigger that refuses with its own words, row
// security, a value of a type only the server checks, column rights, every connection taken, and
// a column whose type changes or that goes while the table is open. Each is told by its true
// cause, in Russian, naming the field where there is one.

#include "ErrorOf.h"
#include "LinkDatasets.h"
#include "ServerRegisterTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using arsenal::test::ErrorMessage;
using arsenal::test::OpenTable;
using arsenal::test::PgClient;
using Kind = EDatabaseError::Kind;

namespace {

class ServerRefusals : public arsenal::test::ServerRegisterTest {};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A trigger's RAISE is the DBA's own sentence for the clerk: shown as written, for each write.
TEST_F(ServerRefusals, ATriggersRaiseIsShownAsTheDbaWroteIt) {
    Other().Exec(R"(CREATE FUNCTION repair() RETURNS trigger AS $$ BEGIN
                        IF TG_OP = 'DELETE' THEN RAISE EXCEPTION 'Запись о выдаче оружия % удалять нельзя', OLD."ID_G"; END IF;
                        IF NEW."ID_G" = 3 THEN RAISE EXCEPTION 'Оружие % на ремонте: выдача запрещена', NEW."ID_G"; END IF;
                        RETURN NEW; END $$ LANGUAGE plpgsql;
                    CREATE TRIGGER repair BEFORE INSERT OR UPDATE OR DELETE ON "Kontrol"
                        FOR EACH ROW EXECUTE FUNCTION repair();)");
    auto log = OpenTable(link_, "Kontrol");
    log->Insert();
    log->FieldByName("ID_S")->SetAsString("1");
    log->FieldByName("ID_G")->SetAsString("3");
    std::string message = ErrorMessage([&] { log->Post(); });
    EXPECT_TRUE(Contains(message, "Оружие 3 на ремонте: выдача запрещена")) << message;
    EXPECT_FALSE(Contains(message, "P0001")) << message;
    EXPECT_EQ(log->State(), dsInsert);
    log->Cancel();

    log->First();
    log->Edit();
    log->FieldByName("ID_G")->SetAsString("3");
    message = ErrorMessage([&] { log->Post(); });
    EXPECT_TRUE(Contains(message, "Оружие 3 на ремонте: выдача запрещена")) << message;
    log->Cancel();
    message = ErrorMessage([&] { log->Delete(); });
    EXPECT_TRUE(Contains(message, "Запись о выдаче оружия 1 удалять нельзя")) << message;
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Kontrol\""), "2");
}

// Row security lets the clerk see every row but change only some: a row nobody changed is not
// called changed by another user; the clerk is told that this row is not theirs to change.
TEST_F(ServerRefusals, RowSecurityIsToldAsTheRightItIs) {
    Other().Exec(R"(ALTER TABLE "Sotrudniki" ENABLE ROW LEVEL SECURITY;
                    CREATE POLICY seen ON "Sotrudniki" FOR SELECT USING (true);
                    CREATE POLICY own ON "Sotrudniki" FOR UPDATE USING ("ID_S" = 1);
                    CREATE POLICY gone ON "Sotrudniki" FOR DELETE USING ("ID_S" = 1);
                    CREATE POLICY added ON "Sotrudniki" FOR INSERT WITH CHECK ("ID_S" > 100);)");
    auto staff = OpenTable(link_, "Sotrudniki");
    staff->SetRecNo(2);
    staff->Edit();
    staff->FieldByName("Telefon")->SetAsString("111");
    const auto updated = arsenal::test::ErrorOf([&] { staff->Post(); });
    ASSERT_TRUE(updated);
    EXPECT_NE(updated->GetKind(), Kind::RowChanged);
    EXPECT_TRUE(Contains(updated->what(), "нет права изменять эту строку таблицы \"Sotrudniki\"")) << updated->what();
    EXPECT_FALSE(Contains(updated->what(), "другая программа")) << updated->what();
    staff->Cancel();
    const std::string deleted = ErrorMessage([&] { staff->Delete(); });
    EXPECT_TRUE(Contains(deleted, "нет права удалять эту строку")) << deleted;
    staff->Insert();
    staff->FieldByName("ID_S")->SetAsString("7");
    staff->FieldByName("FIO")->SetAsString("Новиков");
    const std::string inserted = ErrorMessage([&] { staff->Post(); });
    EXPECT_TRUE(Contains(inserted, "добавить такую строку в таблицу \"Sotrudniki\"")) << inserted;
    staff->Cancel();
    // Row 1 is the clerk's to change.
    staff->First();
    staff->Edit();
    staff->FieldByName("Telefon")->SetAsString("111");
    staff->Post();
    EXPECT_EQ(Stored("SELECT \"Telefon\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 1"), "111");
}

// A value only the server can check (a type the program edits as text, a text that is no UTF-8)
// is refused naming the field, not only by the server's code.
TEST_F(ServerRefusals, AValueTheServerRefusesNamesTheField) {
    Other().Exec("CREATE TYPE shift AS ENUM ('день', 'ночь');"
                 "CREATE TABLE \"Смены\" (id serial PRIMARY KEY, \"Метка\" uuid, \"Смена\" shift, note text);"
                 "INSERT INTO \"Смены\" (note) VALUES ('первая');"
                 "GRANT ALL ON \"Смены\" TO clerk; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO clerk");
    const struct {
        const char* field;
        std::string typed;
        const char* code;
    } cases[] = {
        {"Метка", "не-uuid", "22P02"},
        {"Смена", "вечер", "22P02"},
        {"note", "ab\xff\xfe", "22021"},
    };
    auto t = OpenTable(link_, "Смены");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        for (const bool inserting : {false, true}) {
            if (inserting) {
                t->Insert();
            } else {
                t->Edit();
            }
            t->FieldByName("note")->SetAsString("вторая");
            t->FieldByName(c.field)->SetAsString(c.typed);
            const auto refused = arsenal::test::ErrorOf([&] { t->Post(); });
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->SqlState(), c.code);
            EXPECT_TRUE(Contains(refused->what(), std::string("поля \"") + c.field + "\"")) << refused->what();
            t->Cancel();
        }
    }
    EXPECT_EQ(Stored("SELECT count(*) || note FROM \"Смены\" GROUP BY note"), "1первая");
}

// Every connection the server allows is taken: said so, not called a missing database or right.
TEST_F(ServerRefusals, AllConnectionsInUseAreSaidSo) {
    Server().CreateRole("one_at_a_time");
    Server().Exec("ALTER ROLE one_at_a_time CONNECTION LIMIT 1");
    Other().Exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO one_at_a_time");
    const std::string link = Link("one_at_a_time", "one.mdb");
    arsenal::test::PgClient taken(Server().AdminConnInfo(db_) + " user=one_at_a_time");
    const std::string message = ErrorMessage([&] { OpenTable(link, "Sotrudniki"); });
    EXPECT_TRUE(Contains(message, "не принимает новых подключений")) << message;
    EXPECT_FALSE(Contains(message, "нет права")) << message;
}

} // namespace

namespace {

// Column rights: the fields the role may change are editable, the others say why; a row the role
// may not add or delete is refused by its right.
TEST_F(ServerRefusals, ColumnRightsMakeOnlyThoseFieldsEditable) {
    Server().CreateRole("phones");
    Other().Exec("GRANT SELECT, UPDATE (\"Telefon\") ON \"Sotrudniki\" TO phones");
    auto staff = OpenTable(Link("phones", "phones.mdb"), "Sotrudniki");
    ASSERT_TRUE(staff->CanModify());
    staff->SetRecNo(2);
    EXPECT_FALSE(staff->FieldByName("Telefon")->ReadOnly());
    EXPECT_TRUE(staff->FieldByName("FIO")->ReadOnly());
    EXPECT_TRUE(Contains(staff->FieldByName("FIO")->WriteRefusal(), "нет права изменять поле \"FIO\""))
        << staff->FieldByName("FIO")->WriteRefusal();
    staff->Edit();
    const std::string refused = ErrorMessage([&] { staff->FieldByName("FIO")->SetAsString("Другая"); });
    EXPECT_TRUE(Contains(refused, "нет права изменять поле \"FIO\"")) << refused;
    EXPECT_TRUE(Contains(refused, "\"Telefon\"")) << "names what may be changed: " << refused;
    staff->FieldByName("Telefon")->SetAsString("+7 (912) 222-22-22");
    staff->Post();
    EXPECT_EQ(Stored("SELECT \"Telefon\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 2"), "+7 (912) 222-22-22");
    // No right to add rows: a new row's fields say so as they are typed.
    staff->Insert();
    EXPECT_TRUE(Contains(ErrorMessage([&] { staff->FieldByName("FIO")->SetAsString("Новиков"); }),
                         "нет права добавлять строки в таблицу \"Sotrudniki\""));
    staff->Cancel();
    EXPECT_TRUE(Contains(ErrorMessage([&] { staff->Delete(); }), "нет права удалять строки"));
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Sotrudniki\""), "3");
}

// The DBA changes a column's type or drops a column while the table is open: a refresh reads the
// table's shape again, and reading, posting and opening the table go on, with no restart.
TEST_F(ServerRefusals, AColumnChangedOrDroppedIsRecoveredByRefresh) {
    auto guns = OpenTable(link_, "Guns");
    auto log = OpenTable(link_, "Kontrol");
    guns->Last();
    ASSERT_EQ(guns->FieldByName("Model_guns")->AsString(), "Сайга-410К");
    Other().Exec("ALTER TABLE \"Guns\" ALTER \"ID_S\" TYPE bigint");
    guns->Refresh();
    EXPECT_EQ(guns->FieldByName("Model_guns")->AsString(), "Сайга-410К");
    guns->First();
    guns->Edit();
    guns->FieldByName("ID_S")->SetAsString("3");
    guns->Post();
    EXPECT_EQ(Stored("SELECT \"ID_S\" FROM \"Guns\" WHERE \"ID_G\" = 1"), "3");
    // Another table of the same connection, and the same table opened anew.
    log->Refresh();
    EXPECT_EQ(log->RecordCount(), 2);
    EXPECT_EQ(OpenTable(link_, "Guns")->RecordCount(), 3);

    Other().Exec(
        "ALTER TABLE \"Guns\" ALTER \"Model_guns\" TYPE text; ALTER TABLE \"Guns\" DROP COLUMN \"№_Identifick\"");
    guns->Refresh();
    EXPECT_EQ(guns->FindField("№_Identifick"), nullptr);
    EXPECT_EQ(guns->FieldByName("Model_guns")->Size(), 0);
    EXPECT_EQ(guns->FieldByName("Model_guns")->AsString(), "ИЖ-71");
    guns->Insert();
    guns->FieldByName("Model_guns")->SetAsString("ТОЗ-34");
    guns->Post();
    EXPECT_EQ(Stored("SELECT count(*) FROM \"Guns\" WHERE \"Model_guns\" = 'ТОЗ-34'"), "1");
}

} // namespace
