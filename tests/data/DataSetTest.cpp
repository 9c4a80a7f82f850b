// The dataset state machine on a real register file, checked through a second connection.

#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using arsenal::data::BuildConnectionString;
using namespace arsenal::test;

namespace {

// Drives a table dataset through opening, editing, posting, filtering, ordering and moving, and
// compares what it shows with what the file holds. Each test starts from a new register file; the
// helper here makes a closed table bound to it, so a test can set the order or filter before Open.
// Changes go in through the dataset or, to play another program, straight into the file by SQL,
// and the result is read back both from the dataset and by a separate query. Refusals are checked
// by their message and by the state, typed values and stored rows they leave behind.
std::unique_ptr<TADOTable> MakeTable(const std::string& file, const std::string& table) {
    auto t = std::make_unique<TADOTable>();
    t->SetName("ADOTable1");
    t->SetConnectionString(BuildConnectionString(file));
    t->SetTableName(table);
    return t;
}

// Counts what the file holds, whatever the dataset shows. The table name goes into the SQL
// unquoted, so it must be a plain identifier.
int StoredCount(const std::string& file, const std::string& table) {
    return std::stoi(QueryOne(file, "SELECT count(*) FROM " + table));
}

// The register is made anew for each test, so a test may delete or change rows without regard to
// the others.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override { file = MakeRegister(dir); }
    TempDir dir;
    std::string file;
};

} // namespace

// One row of the state table: the state to start from, one operation, and what must hold after it.
// A start ending in "-modified" means that a field was also written, which decides whether leaving
// the row stores it or throws it away.
struct StateCase {
    const char* start;
    const char* op;
    TDataSetState expected;
    const char* error; // a fragment of the message, or "" when the operation succeeds
    int storedRows;    // Sotrudniki rows in the file afterwards
};

TEST_F(DataSetTest, OperationsMoveBetweenStatesOrFail) {
    const char* closed = "Таблица \"Sotrudniki\" не открыта.";
    // Operations that leave the row end the editing first. From "insert", Next drops the untouched
    // row and the file keeps 3 rows; from "insert-modified" the same Next posts it and the file
    // has 4. Close, Cancel and Delete drop a new row even when modified, so they leave 3. Open on
    // an open table and Edit on a row already in editing change nothing.
    const StateCase cases[] = {
        {"inactive", "Open", dsBrowse, "", 3},
        {"inactive", "Close", dsInactive, "", 3},
        {"inactive", "First", dsInactive, closed, 3},
        {"inactive", "Next", dsInactive, closed, 3},
        {"inactive", "Edit", dsInactive, closed, 3},
        {"inactive", "Insert", dsInactive, closed, 3},
        {"inactive", "Post", dsInactive, closed, 3},
        {"inactive", "Cancel", dsInactive, closed, 3},
        {"inactive", "Delete", dsInactive, closed, 3},
        {"inactive", "Refresh", dsInactive, closed, 3},
        {"inactive", "Filtered", dsInactive, "", 3},
        {"browse", "Open", dsBrowse, "", 3},
        {"browse", "Close", dsInactive, "", 3},
        {"browse", "Next", dsBrowse, "", 3},
        {"browse", "Edit", dsEdit, "", 3},
        {"browse", "Insert", dsInsert, "", 3},
        {"browse", "Append", dsInsert, "", 3},
        {"browse", "Post", dsBrowse, "не редактируется", 3},
        {"browse", "Cancel", dsBrowse, "", 3},
        {"browse", "Delete", dsBrowse, "нельзя удалить", 3}, // Guns refers to employee 1
        {"browse", "Refresh", dsBrowse, "", 3},
        {"browse", "Filtered", dsBrowse, "", 3},
        {"edit", "Open", dsEdit, "", 3},
        {"edit", "Close", dsInactive, "", 3},
        {"edit", "Next", dsBrowse, "", 3},
        {"edit", "Edit", dsEdit, "", 3},
        {"edit", "Insert", dsInsert, "", 3},
        {"edit", "Post", dsBrowse, "", 3},
        {"edit", "Cancel", dsBrowse, "", 3},
        {"edit", "Refresh", dsBrowse, "", 3},
        {"edit", "Delete", dsBrowse, "нельзя удалить", 3},
        {"edit", "Append", dsInsert, "", 3},
        {"edit", "Filtered", dsBrowse, "", 3},
        {"edit-modified", "Close", dsInactive, "", 3},
        {"edit-modified", "First", dsBrowse, "", 3},
        {"edit-modified", "Insert", dsInsert, "", 3},
        {"edit-modified", "Post", dsBrowse, "", 3},
        {"edit-modified", "Cancel", dsBrowse, "", 3},
        {"edit-modified", "Delete", dsBrowse, "нельзя удалить", 3},
        {"edit-modified", "Open", dsEdit, "", 3},
        {"edit-modified", "Refresh", dsBrowse, "", 3},
        {"edit-modified", "Filtered", dsBrowse, "", 3},
        {"insert", "Open", dsInsert, "", 3},
        {"insert", "Close", dsInactive, "", 3},
        {"insert", "Next", dsBrowse, "", 3},
        {"insert", "Edit", dsInsert, "", 3},
        {"insert", "Insert", dsInsert, "", 3},
        {"insert", "Post", dsInsert, "должно быть заполнено", 3}, // FIO is required
        {"insert", "Cancel", dsBrowse, "", 3},
        {"insert", "Delete", dsBrowse, "", 3},
        {"insert", "Refresh", dsBrowse, "", 3},
        {"insert", "Filtered", dsBrowse, "", 3},
        {"insert-modified", "Close", dsInactive, "", 3},
        {"insert-modified", "Next", dsBrowse, "", 4},
        {"insert-modified", "Insert", dsInsert, "", 4},
        {"insert-modified", "Append", dsInsert, "", 4},
        {"insert-modified", "Post", dsBrowse, "", 4},
        {"insert-modified", "Cancel", dsBrowse, "", 3},
        {"insert-modified", "Delete", dsBrowse, "", 3},
        {"insert-modified", "Refresh", dsBrowse, "", 4},
        {"insert-modified", "Filtered", dsBrowse, "", 4},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.op);
        // Each case has its own file, since some of them add a row and the expected counts start
        // from 3.
        TempDir local;
        std::string f = MakeRegister(local);
        auto t = MakeTable(f, "Sotrudniki");
        std::string start = c.start;
        if (start != "inactive") {
            t->Open();
        }
        if (start == "edit" || start == "edit-modified") {
            t->Edit();
        }
        if (start == "insert" || start == "insert-modified") {
            t->Insert();
        }
        if (start == "edit-modified" || start == "insert-modified") {
            // FIO is the required field, so writing it both marks the row modified and makes a new
            // row fit to be posted.
            t->FieldByName("FIO")->SetAsString("Новиков Олег Павлович");
        }
        std::string op = c.op;
        // The lambdas refer to this case's table, so the map is built inside the loop. A misspelt
        // operation makes at() throw before ErrorMessage is entered, so it cannot pass for the
        // expected refusal.
        const std::map<std::string, std::function<void()>> ops = {
            {"Open", [&] { t->Open(); }},       {"Close", [&] { t->Close(); }},
            {"First", [&] { t->First(); }},     {"Next", [&] { t->Next(); }},
            {"Edit", [&] { t->Edit(); }},       {"Insert", [&] { t->Insert(); }},
            {"Append", [&] { t->Append(); }},   {"Post", [&] { t->Post(); }},
            {"Cancel", [&] { t->Cancel(); }},   {"Delete", [&] { t->Delete(); }},
            {"Refresh", [&] { t->Refresh(); }}, {"Filtered", [&] { t->SetFiltered(true); }},
        };
        std::string error = ErrorMessage(ops.at(op));
        // Success needs its own check: searching for an empty fragment succeeds in any message and
        // would hide an unexpected error.
        if (std::string(c.error).empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        EXPECT_EQ(t->State(), c.expected);
        EXPECT_EQ(StoredCount(f, "Sotrudniki"), c.storedRows);
        // RecordCount fails on a closed table, so it is asked only of an open one, and only when
        // no row is in editing. It must then agree with the file.
        if (t->Active() && t->State() == dsBrowse) {
            EXPECT_EQ(t->RecordCount(), c.storedRows);
            EXPECT_FALSE(t->Modified());
        }
    }
}

TEST_F(DataSetTest, ModifiedOnlyAfterAFieldIsWrittenWhileEditing) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    EXPECT_FALSE(t->Modified());
    t->Edit();
    EXPECT_FALSE(t->Modified());
    t->FieldByName("Telefon")->SetAsString("+7 (900) 111-22-33");
    EXPECT_TRUE(t->Modified());
    // Cancel brings back the stored telephone as well as clearing the flag.
    t->Cancel();
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(t->FieldByName("Telefon")->AsString(), "+7 (912) 000-00-01");
    t->Insert();
    EXPECT_FALSE(t->Modified());
    t->FieldByName("FIO")->SetAsString("Орлов Роман Юрьевич");
    EXPECT_TRUE(t->Modified());
    t->Post();
    EXPECT_FALSE(t->Modified());
    t->Edit();
    t->FieldByName("Adress")->SetAsString("г. Подольск");
    // Closing discards a modified row without posting it, unlike a move to another row; the count
    // of 0 below proves that the address was not stored.
    t->Close();
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM Sotrudniki WHERE Adress = 'г. Подольск'"), "0");
}

TEST_F(DataSetTest, InsertOpensANewRowAtTheCurrentPositionAndPostStoresIt) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    t->Next();
    ASSERT_EQ(t->RecNo(), 2);
    t->Insert();
    // RecNo counts from 1 and ViewRow from 0. The new row opens at view row 1, where Петрова
    // stood, and pushes her to view row 2; the view has 4 rows while the file still has 3.
    EXPECT_EQ(t->ViewRowCount(), 4);
    EXPECT_EQ(t->ViewRow(), 1);
    EXPECT_TRUE(t->ViewRowIsNew(1));
    EXPECT_EQ(t->ViewText(1, 1), "");
    EXPECT_EQ(t->ViewText(2, 1), "Петрова Ольга Сергеевна");
    EXPECT_EQ(t->ViewText(0, 1), "Иванов Иван Иванович");
    // The key stays NULL until the post, when the engine gives the number.
    EXPECT_TRUE(t->FieldByName("ID_S")->IsNull());

    t->FieldByName("FIO")->SetAsString("Орлов Роман Юрьевич");
    EXPECT_EQ(t->ViewText(1, 1), "Орлов Роман Юрьевич");
    t->Post();
    EXPECT_EQ(t->State(), dsBrowse);
    // The engine numbered the row; it is read back and stays current.
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "4");
    EXPECT_EQ(t->FieldByName("FIO")->AsString(), "Орлов Роман Юрьевич");
    EXPECT_EQ(t->RecordCount(), 4);
    // The row was opened at view row 1 but is stored with key 4, so after the post it stands last
    // in the table's order and the current position follows it there.
    EXPECT_EQ(t->RecNo(), 4);
    EXPECT_EQ(QueryOne(file, "SELECT FIO FROM Sotrudniki WHERE ID_S = 4"), "Орлов Роман Юрьевич");

    t->First();
    t->Append();
    // Append opens the new row after the 4 stored ones, at view row 4, whatever row was current.
    // Cancel then returns to row 1, where the table stood before.
    EXPECT_EQ(t->ViewRow(), 4);
    t->Cancel();
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(t->RecordCount(), 4);
    EXPECT_EQ(StoredCount(file, "Sotrudniki"), 4);
}

TEST_F(DataSetTest, MovingAwayPostsAModifiedRowAndAbandonsAnUntouchedOne) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    t->Insert();
    // The target is counted in the view that still holds the new row: new row 0, Иванов 1, Петрова
    // 2. Dropping the new row shifts the numbers, yet the move must end on Петрова.
    t->GoToViewRow(2); // untouched new row: abandoned
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "2");
    EXPECT_EQ(StoredCount(file, "Sotrudniki"), 3);

    t->Insert(); // at row 2
    t->FieldByName("FIO")->SetAsString("Зайцев Денис Олегович");
    // Before the move the view reads Иванов 0, new row 1, Петрова 2, Сидоров 3. The post stores
    // the new row with the next key, at the end, so view row 3 would afterwards be Зайцев: the
    // target must be settled before the post renumbers the view.
    t->GoToViewRow(3); // the view's row 3 was stored row 3, "Сидоров"
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->FieldByName("FIO")->AsString(), "Сидоров Пётр Ильич");
    EXPECT_EQ(QueryOne(file, "SELECT count(*) FROM Sotrudniki WHERE FIO = 'Зайцев Денис Олегович'"), "1");

    // The current row is now Сидоров with key 3, and a plain Prior is enough to store his new
    // telephone.
    t->Edit();
    t->FieldByName("Telefon")->SetAsString("+7 (900) 555-00-00");
    t->Prior();
    EXPECT_EQ(QueryOne(file, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 3"), "+7 (900) 555-00-00");
}

// Values to type into a new row and a part of the message that must refuse it. The fields are
// written in the order listed.
struct RefusedPost {
    const char* table;
    std::vector<std::pair<const char*, const char*>> values;
    const char* fragment;
};

TEST_F(DataSetTest, PostRefusedByTheEngineKeepsTheRowInEditing) {
    // The refusals are a required field left empty, a value already used in a unique field, and a
    // key given by hand that another row has.
    const RefusedPost cases[] = {
        {"Sotrudniki",
         {{"Telefon", "+7 (900) 000-11-22"}},
         "Поле \"FIO\" таблицы \"Sotrudniki\" должно быть заполнено"},
        {"Guns", {{"Model_guns", "МР-71"}, {"№_Identifick", "ИЛ 001"}}, "\"№_Identifick\" уже есть"},
        {"Sotrudniki", {{"ID_S", "2"}, {"FIO", "Двойник"}}, "\"ID_S\" уже есть"},
    };
    for (const RefusedPost& c : cases) {
        SCOPED_TRACE(c.fragment);
        int before = StoredCount(file, c.table);
        auto t = MakeTable(file, c.table);
        t->Open();
        t->Insert();
        for (const auto& [field, value] : c.values) {
            t->FieldByName(field)->SetAsString(value);
        }
        std::string error = ErrorMessage([&] { t->Post(); });
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // A refused post must lose nothing: the row is still being inserted, is still marked
        // modified and holds each typed value, and the file has as many rows as before.
        EXPECT_EQ(t->State(), dsInsert);
        EXPECT_TRUE(t->Modified());
        for (const auto& [field, value] : c.values) {
            EXPECT_EQ(t->FieldByName(field)->AsString(), value);
        }
        EXPECT_EQ(StoredCount(file, c.table), before);
    }
}

// A number that refers to no row: the field refuses it as it is typed, naming the table it should
// be in; a value that reaches the engine another way is refused there in the same words.
TEST_F(DataSetTest, AReferenceToNoRowIsRefusedByTheFieldAndByTheEngineNamingTheTable) {
    const struct {
        const char* table;
        const char* field;
        const char* message;
    } cases[] = {
        {"Guns", "ID_S",
         "Поле \"ID_S\" может ссылаться только на строку таблицы \"Sotrudniki\", а строки с ID_S = 99 в ней нет."},
        {"Kontrol", "ID_G",
         "Поле \"ID_G\" может ссылаться только на строку таблицы \"Guns\", а строки с ID_G = 99 в ней нет."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const int before = StoredCount(file, c.table);
        auto t = MakeTable(file, c.table);
        t->Open();
        t->Insert();
        // The model is filled in so that an empty one cannot be the reason for the refusal
        // expected below.
        if (std::string(c.table) == "Guns") {
            t->FieldByName("Model_guns")->SetAsString("МР-71");
        }
        TField* field = t->FieldByName(c.field);
        // The refused text must not stay behind: the field is still NULL, as in a fresh row.
        EXPECT_EQ(ErrorMessage([&] { field->SetAsString("99"); }), c.message);
        EXPECT_TRUE(field->IsNull());
        // Setting the value by the field's index goes past the check made on typed text, so 99
        // gets into the row and the post has to refuse it.
        t->SetFieldValue(field->Index(), arsenal::data::Value::FromInteger(99));
        EXPECT_EQ(ErrorMessage([&] { t->Post(); }), c.message);
        EXPECT_EQ(t->State(), dsInsert);
        EXPECT_EQ(StoredCount(file, c.table), before);
        t->Cancel();
    }
}

TEST_F(DataSetTest, ARefusedPostCanBeCorrectedAndPostedAgain) {
    auto t = MakeTable(file, "Guns");
    t->Open();
    t->Last();
    t->Edit();
    t->FieldByName("Model_guns")->SetAsString("МР-80");
    // The number belongs to another row, so the first post fails while the new model typed above
    // waits in the row.
    t->FieldByName("№_Identifick")->SetAsString("ИЛ 002");
    EXPECT_NE(ErrorMessage([&] { t->Post(); }), "");
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_TRUE(t->Modified());
    t->FieldByName("№_Identifick")->SetAsString("ИЛ 004");
    t->Post();
    // What was typed before the refusal is stored with the correction.
    EXPECT_EQ(QueryOne(file, "SELECT \"№_Identifick\" || ' ' || Model_guns FROM Guns WHERE ID_G = 3"), "ИЛ 004 МР-80");
}

// A row put into editing and posted untouched stores nothing: what another program wrote meanwhile
// is neither refused nor overwritten.
TEST_F(DataSetTest, APostWithNothingTypedStoresNothing) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    t->Edit();
    // The write falls between Edit and Post. If the post wrote back the row as it was read, the
    // old telephone would return and the last check would fail.
    ExecSql(file, "UPDATE Sotrudniki SET Telefon = '+7 (912) 555-55-55' WHERE ID_S = 1");
    EXPECT_EQ(ErrorMessage([&] { t->Post(); }), "");
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(QueryOne(file, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1"), "+7 (912) 555-55-55");
}

TEST_F(DataSetTest, FieldWritesThatDoNotConvertNameTheFieldAndTheValue) {
    struct Case {
        const char* table;
        const char* field;
        const char* text;
    };
    // Each text breaks one rule: not a number, not a whole number, a day February lacks, an hour
    // past 23, no date at all, and a text too long for its field.
    const Case cases[] = {
        {"Sotrudniki", "ID_S", "abc"},
        {"Sotrudniki", "ID_S", "1.5"},
        {"Kontrol", "Date_take", "31.02.2026"},
        {"Kontrol", "Date_take", "01.03.2026 24:00"},
        {"Kontrol", "Date_put", "вчера"},
        {"Sotrudniki", "Telefon", "+7 (900) 000-00-00 доб. 12"}, // longer than 20 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        auto t = MakeTable(file, c.table);
        t->Open();
        t->Edit();
        // Remembers the value before the write: a refused text must leave it in place and must not
        // mark the row modified, though the row stays in editing.
        std::string before = t->FieldByName(c.field)->AsString();
        std::string error = ErrorMessage([&] { t->FieldByName(c.field)->SetAsString(c.text); });
        EXPECT_NE(error.find(std::string("\"") + c.field + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.text), std::string::npos) << error;
        EXPECT_EQ(t->State(), dsEdit);
        EXPECT_FALSE(t->Modified());
        EXPECT_EQ(t->FieldByName(c.field)->AsString(), before);
    }
}

TEST_F(DataSetTest, DatesAreStoredAsIsoTextAndShownInTheLocalForm) {
    struct Case {
        const char* typed;
        const char* stored;
        const char* shown;
    };
    // A date typed without a time is stored with midnight, and midnight is left out when shown:
    // "05.03.2026" is stored as "2026-03-05 00:00:00" and reads "05.03.2026" again. Any other time
    // is shown with its seconds, even if they were not typed.
    const Case cases[] = {
        {"05.03.2026 14:30", "2026-03-05 14:30:00", "05.03.2026 14:30:00"},
        {"05.03.2026", "2026-03-05 00:00:00", "05.03.2026"},
        {"2026-03-06T07:08:09", "2026-03-06 07:08:09", "06.03.2026 07:08:09"},
        {"29.02.2024 23:59:59", "2024-02-29 23:59:59", "29.02.2024 23:59:59"},
    };
    auto t = MakeTable(file, "Kontrol");
    t->Open();
    EXPECT_EQ(t->FieldByName("Date_take")->AsString(), "01.03.2026 08:00:00");
    t->Next();
    EXPECT_EQ(t->FieldByName("Date_take")->AsString(), "02.03.2026");
    EXPECT_EQ(t->FieldByName("Date_put")->AsString(), "");
    EXPECT_TRUE(t->FieldByName("Date_put")->IsNull());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Returns to the first row, the one that the query below reads as rowid 1, so each case
        // overwrites the value of the one before.
        t->First();
        t->Edit();
        t->FieldByName("Date_put")->SetAsString(c.typed);
        t->Post();
        EXPECT_EQ(t->FieldByName("Date_put")->AsString(), c.shown);
        EXPECT_EQ(QueryOne(file, "SELECT Date_put FROM Kontrol WHERE rowid = 1"), c.stored);
    }
}

TEST_F(DataSetTest, EmptyTextStoresAnEmptyValue) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    t->Edit();
    t->FieldByName("Telefon")->SetAsString("");
    t->Post();
    // The file holds NULL, not an empty string, which the query helper gives as "<null>". That is
    // why an empty FIO below is refused as a required field left unfilled.
    EXPECT_EQ(QueryOne(file, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1"), "<null>");
    t->Edit();
    t->FieldByName("FIO")->SetAsString("");
    EXPECT_NE(ErrorMessage([&] { t->Post(); }).find("FIO"), std::string::npos);
}

TEST_F(DataSetTest, DeleteMakesTheNextRowCurrentElseThePrevious) {
    // A third row is needed so that there is a middle one to delete; the register itself has two.
    ExecSql(file, "INSERT INTO Kontrol VALUES (3, 3, '2026-03-03 08:00:00', '2026-03-03 20:00:00')");
    auto t = MakeTable(file, "Kontrol");
    t->Open();
    t->Next();
    t->Delete(); // the middle row: the next one moves up
    EXPECT_EQ(t->RecordCount(), 2);
    // The position number stays at 2 while the row under it changes: the row with ID_S 3 moved up
    // from place 3.
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "3");
    t->Delete(); // the last row: the previous one becomes current
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "1");
    t->Delete();
    // With the last row gone the table is at both ends at once, its fields read as empty text
    // without failing, and a further Delete is an error.
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "");
    EXPECT_NE(ErrorMessage([&] { t->Delete(); }), "");
    EXPECT_EQ(StoredCount(file, "Kontrol"), 0);
}

TEST_F(DataSetTest, RefreshRereadsRowsAndKeepsTheCurrentRow) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    t->Last(); // Сидоров, ID_S 3
    ExecSql(file, "INSERT INTO Sotrudniki (ID_S, FIO) VALUES (10, 'Волков Игорь')");
    ExecSql(file, "UPDATE Sotrudniki SET Telefon = '112' WHERE ID_S = 3");
    // The rows of Guns and Kontrol that refer to employee 1 go first, as the engine refuses to
    // delete an employee still referred to.
    ExecSql(file, "DELETE FROM Guns WHERE ID_S = 1; DELETE FROM Kontrol WHERE ID_S = 1; "
                  "DELETE FROM Sotrudniki WHERE ID_S = 1");
    EXPECT_EQ(t->RecordCount(), 3);
    t->Refresh();
    // One row was added and one deleted, so the count is 3 before and after and proves little. The
    // position does: the keys are now 2, 3 and 10, and the current row, key 3, has moved from
    // place 3 to place 2.
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "3");
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->FieldByName("Telefon")->AsString(), "112");
    ExecSql(file, "DELETE FROM Sotrudniki WHERE ID_S = 3");
    t->Refresh(); // the current row is gone: the row now at its place
    // Key 3 stood second of 2, 3, 10; with it gone the second place belongs to key 10.
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "10");
}

TEST_F(DataSetTest, FilterConditionMatchesTextIgnoringCaseAndTakesWildcardsLiterally) {
    // One row carries the characters that could upset a filter: an apostrophe, doubled here for
    // SQL, then %, _ and a capital Ё.
    ExecSql(file, "INSERT INTO Sotrudniki (ID_S, FIO) VALUES (4, 'О''Брайен 100% Ёлкин_Ян')");
    struct Case {
        const char* contains;
        std::vector<std::string> ids;
    };
    // As wildcards, % and _ would match all four rows; taken literally they find only row 4. An
    // empty text sets no limit and gives the four rows back.
    const Case cases[] = {
        {"иванов", {"1"}}, {"ПЕТРОВА", {"2"}}, {"ов", {"1", "2", "3"}}, {"ёлкин", {"4"}}, {"%", {"4"}},
        {"_", {"4"}},      {"'", {"4"}},       {"О'брайен", {"4"}},     {"Ivanov", {}},   {"", {"1", "2", "3", "4"}},
    };
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    t->SetFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contains);
        // The filter is already on, so new conditions take effect at once, without a refresh or a
        // new opening.
        t->SetFilterConditions({TFilterCondition::Containing("FIO", c.contains)});
        std::vector<std::string> ids;
        for (t->First(); !t->Eof(); t->Next()) {
            ids.push_back(t->FieldByName("ID_S")->AsString());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(t->RecordCount(), static_cast<int>(c.ids.size()));
    }
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 4);
}

TEST_F(DataSetTest, TogglingFilteredEndsEditingAndMakesTheFirstRowCurrent) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    t->Last();
    t->Edit();
    t->FieldByName("Telefon")->SetAsString("01");
    // The telephone is posted before the filter is switched, and the position goes from the last
    // row to the first. No conditions are set here, so it is the switching itself that does this
    // and not a change in the rows.
    t->SetFiltered(true); // modified: posted
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(QueryOne(file, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 3"), "01");
    t->Last();
    t->Edit();
    t->SetFiltered(false); // untouched: abandoned
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecNo(), 1);
    t->Insert();
    t->FieldByName("Telefon")->SetAsString("02"); // FIO missing: the post is refused
    // The editing must end before the filter changes. As the post is refused, the switch does not
    // happen: Filtered stays false and the row is still there to be corrected.
    EXPECT_NE(ErrorMessage([&] { t->SetFiltered(true); }), "");
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_FALSE(t->Filtered());
}

TEST_F(DataSetTest, FilterOnAClosedDatasetIsRecordedAndAppliedAtEveryOpening) {
    auto t = MakeTable(file, "Sotrudniki");
    // The table is closed, so there are no fields to check the name against; that happens at Open,
    // which is why a wrong name fails only there.
    t->SetFilterConditions({TFilterCondition::Containing("FIO", "петр")});
    t->SetFiltered(true);
    EXPECT_FALSE(t->Active());
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2); // Петрова, and Пётр: ё is е for a search
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "2");
    t->Close();
    // The condition on FIO outlives the closing and the change of table, so opening Guns with the
    // filter on has to fail and leave the dataset closed.
    t->SetTableName("Guns"); // Guns has no FIO
    std::string error = ErrorMessage([&] { t->Open(); });
    EXPECT_NE(error.find("\"FIO\""), std::string::npos) << error;
    EXPECT_NE(error.find("\"Guns\""), std::string::npos) << error;
    EXPECT_FALSE(t->Active());
    // With the filter off the recorded condition is not applied, and the same table opens with its
    // three rows.
    t->SetFiltered(false);
    t->Open();
    EXPECT_EQ(t->RecordCount(), 3);
    // On an open table the names are checked at once, even with the filter off.
    EXPECT_NE(ErrorMessage([&] { t->SetFilterConditions({TFilterCondition::Containing("FIO", "x")}); }), "");
    EXPECT_TRUE(t->Active());
    // The condition recorded earlier still names FIO: switching the filter on is refused whole.
    EXPECT_NE(ErrorMessage([&] { t->SetFiltered(true); }).find("\"FIO\""), std::string::npos);
    EXPECT_FALSE(t->Filtered());
    EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(DataSetTest, FieldsDescribeTheTableAndUnknownNamesFail) {
    auto t = MakeTable(file, "guns"); // names match without regard to case
    t->Open();
    ASSERT_EQ(t->FieldCount(), 4);
    const std::pair<const char*, TFieldType> expected[] = {
        {"ID_G", ftInteger}, {"Model_guns", ftString}, {"№_Identifick", ftString}, {"ID_S", ftInteger}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t->Fields(i)->FieldName(), expected[i].first);
        EXPECT_EQ(t->Fields(i)->DataType(), expected[i].second);
        EXPECT_EQ(t->Fields(i)->Index(), i);
        EXPECT_EQ(t->Fields(i)->DataSet(), t.get());
    }
    // Size is the length limit of a text field and 0 for an integer one.
    EXPECT_EQ(t->FieldByName("Model_guns")->Size(), 50);
    EXPECT_EQ(t->FieldByName("ID_G")->Size(), 0);
    EXPECT_EQ(t->FieldByName("model_GUNS"), t->Fields(1));
    // The two lookups differ for an unknown name: FindField returns null, FieldByName throws.
    // Neither an unknown name nor an index past the last field may yield a field.
    EXPECT_EQ(t->FindField("License"), nullptr);
    EXPECT_EQ(ErrorMessage([&] { t->FieldByName("License"); }), "Field 'License' not found");
    EXPECT_NE(ErrorMessage([&] { t->Fields(4); }), "");
    t->Close();
    // The fields exist only while the table is open.
    EXPECT_EQ(t->FieldCount(), 0);
}

TEST_F(DataSetTest, NavigationKeepsBofEofAndRecNo) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    struct Step {
        std::function<void()> op;
        int recNo;
        bool bof;
        bool eof;
    };
    // Standing on an end row does not by itself set Bof or Eof. The second Next reaches row 3 with
    // Eof false, and the third, which cannot move, sets it; First and Last set theirs at once.
    // MoveBy returns the rows really moved: -5 from row 3 gives -2 and sets Bof. GoToViewRow(0)
    // lands on row 1 with Bof still false.
    const Step steps[] = {
        {[] {}, 1, true, false},
        {[&] { t->Next(); }, 2, false, false},
        {[&] { t->Next(); }, 3, false, false},
        {[&] { t->Next(); }, 3, false, true},
        {[&] { t->Prior(); }, 2, false, false},
        {[&] { t->First(); }, 1, true, false},
        {[&] { t->Prior(); }, 1, true, false},
        {[&] { t->Last(); }, 3, false, true},
        {[&] { EXPECT_EQ(t->MoveBy(-5), -2); }, 1, true, false},
        {[&] { EXPECT_EQ(t->MoveBy(1), 1); }, 2, false, false},
        {[&] { EXPECT_EQ(t->MoveBy(5), 1); }, 3, false, true},
        {[&] { t->SetRecNo(2); }, 2, false, false},
        {[&] { t->GoToViewRow(0); }, 1, false, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        s.op();
        EXPECT_EQ(t->RecNo(), s.recNo);
        EXPECT_EQ(t->Bof(), s.bof);
        EXPECT_EQ(t->Eof(), s.eof);
        // The view row is the record number less one as long as no new row is open.
        EXPECT_EQ(t->ViewRow(), s.recNo - 1);
    }
}

TEST_F(DataSetTest, AnEmptyTableHasNoCurrentRowAndEditInserts) {
    ExecSql(file, "DELETE FROM Kontrol");
    auto t = MakeTable(file, "Kontrol");
    t->Open();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(t->RecNo(), 0);
    // An empty table answers with RecNo 0 and ViewRow -1, which stand for no row in their two ways
    // of counting, and moves do nothing without failing.
    EXPECT_TRUE(t->Bof() && t->Eof());
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "");
    EXPECT_EQ(t->ViewRowCount(), 0);
    EXPECT_EQ(t->ViewRow(), -1);
    t->First();
    EXPECT_EQ(t->MoveBy(1), 0);
    // There is no row to edit, so Edit opens a new one, which the view counts although nothing is
    // stored yet.
    t->Edit();
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(t->ViewRowCount(), 1);
}

TEST_F(DataSetTest, PropertiesOfAnOpenDatasetAreRefusedAndMissingConnectionFails) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    // Both setters must fail without leaving a trace: the name is unchanged and the table is still
    // open.
    EXPECT_NE(ErrorMessage([&] { t->SetTableName("Guns"); }), "");
    EXPECT_NE(ErrorMessage([&] { t->SetConnectionString(""); }), "");
    EXPECT_EQ(t->TableName(), "Sotrudniki");
    EXPECT_TRUE(t->Active());
    t->SetTableName("Sotrudniki"); // the same value is no change

    TADOTable empty;
    empty.SetTableName("Guns");
    const std::string notConnected = "База данных не подключена: сначала подключитесь к файлу базы данных.";
    EXPECT_EQ(ErrorMessage([&] { empty.Open(); }), notConnected);
    EXPECT_FALSE(empty.Active());
    EXPECT_FALSE(empty.CanModify());
    // A closed dataset has no fields, so even a column that Guns does have is reported as not
    // found.
    EXPECT_EQ(ErrorMessage([&] { empty.FieldByName("ID_G"); }), "Field 'ID_G' not found");
    // What viewers ask of a closed dataset answers without failing; operations fail.
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Bof() && empty.Eof());
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_EQ(empty.ViewRowCount(), 0);
    EXPECT_EQ(empty.ViewRow(), -1);
    EXPECT_EQ(empty.ViewText(0, 0), "");
    // The message adds the missing connection as the cause; a table that has a connection and is
    // merely closed gives the shorter text used in the state table above.
    EXPECT_EQ(ErrorMessage([&] { empty.RecordCount(); }), "Таблица \"Guns\" не открыта: база данных не подключена.");
    EXPECT_EQ(ErrorMessage([&] { empty.GoToViewRow(0); }), "Таблица \"Guns\" не открыта: база данных не подключена.");
}

TEST_F(DataSetTest, IndexFieldNamesOrdersRowsAndEmptyGivesTheTablesOrder) {
    auto t = MakeTable(file, "Sotrudniki");
    t->SetIndexFieldNames("FIO");
    t->Open();
    std::vector<std::string> fio;
    for (t->First(); !t->Eof(); t->Next()) {
        fio.push_back(t->FieldByName("FIO")->AsString());
    }
    EXPECT_EQ(fio, (std::vector<std::string>{"Иванов Иван Иванович", "Петрова Ольга Сергеевна", "Сидоров Пётр Ильич"}));
    // A new order on an open table applies at once. Сидоров has no telephone, and NULL sorts
    // before the texts, so key 3 comes first; ID_S settles ties between equal telephones.
    t->SetIndexFieldNames("Telefon;ID_S"); // NULL telephone first
    t->First();
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "3");
    t->SetIndexFieldNames("");
    t->First();
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "1");
    EXPECT_NE(ErrorMessage([&] { t->SetIndexFieldNames("Nope"); }).find("\"Nope\""), std::string::npos);
}

TEST_F(DataSetTest, IndexFieldNamesTakeADirectionAndSayTheOrderBack) {
    auto t = MakeTable(file, "Sotrudniki");
    // Spaces around names and the case of the direction do not matter, and ascending is the
    // default. The text read back is put in one form: DESC is written in capitals and ASC is left
    // out.
    t->SetIndexFieldNames(" FIO desc ; ID_S ASC;Telefon");
    EXPECT_EQ(t->Order(), (std::vector<TOrderField>{{"FIO", true}, {"ID_S", false}, {"Telefon", false}}));
    EXPECT_EQ(t->IndexFieldNames(), "FIO DESC;ID_S;Telefon");
    t->Open();
    EXPECT_EQ(t->FieldByName("ID_S")->AsString(), "3"); // Сидоров, the last name ascending
    EXPECT_NE(ErrorMessage([&] { t->SetIndexFieldNames("FIO DOWN"); }).find("\"FIO DOWN\""), std::string::npos);
    // The order with an unknown direction is refused whole, and the one set before stays in force.
    EXPECT_EQ(t->IndexFieldNames(), "FIO DESC;ID_S;Telefon");
    EXPECT_NE(ErrorMessage([&] { t->FindRecord("Nope", "x", false); }).find("\"Nope\""), std::string::npos);
}

TEST_F(DataSetTest, SavingARowAnotherProgramDeletedIsRefused) {
    auto t = MakeTable(file, "Kontrol");
    t->Open();
    t->Edit();
    t->FieldByName("Date_put")->SetAsString("02.03.2026 20:00");
    // The row vanishes between Edit and Post, so the update has nothing to write to.
    ExecSql(file, "DELETE FROM Kontrol WHERE ID_S = 1");
    std::string error = ErrorMessage([&] { t->Post(); });
    EXPECT_NE(error.find("удалила другая программа"), std::string::npos) << error;
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName("Date_put")->AsString(), "02.03.2026 20:00:00");
    // The register had two rows here and one was deleted: a count of 1 shows that the refused post
    // did not put the row back.
    EXPECT_EQ(StoredCount(file, "Kontrol"), 1);
}

TEST_F(DataSetTest, ViewTextShowsTheEditedRowWithoutMovingTheCurrentRow) {
    auto t = MakeTable(file, "Sotrudniki");
    t->Open();
    t->Next();
    t->Edit();
    t->FieldByName("FIO")->SetAsString("Петрова-Козлова Ольга Сергеевна");
    const char* expected[] = {"Иванов Иван Иванович", "Петрова-Козлова Ольга Сергеевна", "Сидоров Пётр Ильич"};
    // Rows on both sides of the edited one are read while it is in editing. The typed name must
    // show at row 1 and the stored names elsewhere, with the current row and the state unmoved.
    for (int row = 2; row >= 0; --row) {
        EXPECT_EQ(t->ViewText(row, 1), expected[row]);
    }
    // A row or column out of range gives empty text instead of an error.
    EXPECT_EQ(t->ViewText(3, 1), "");
    EXPECT_EQ(t->ViewText(0, 9), "");
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(QueryOne(file, "SELECT FIO FROM Sotrudniki WHERE ID_S = 2"), "Петрова Ольга Сергеевна");
}
