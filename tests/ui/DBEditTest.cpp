// The field edit box on a real window over a real SQLite file: binding and lookup, following the
// current row, typing, writing on leaving, Escape, the size limit, read-only data and Enter.

#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTesting.h"
#include "tests/ui/UserInput.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/DataSource.h"
#include "data/DatabaseError.h"
#include "ui/Button.h"
#include "ui/db/DBEdit.h"
#include "ui/db/LongText.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using arsenal::test::Click;
using arsenal::test::ExecSql;
using arsenal::test::Press;
using arsenal::test::QueryOne;
using arsenal::test::ReplaceText;
using arsenal::test::TypeInto;

namespace {

// The sizes in TEXT(10) and TEXT(5) are only declared: SQLite stores longer text without
// complaint, and the tests rely on the boxes to apply them. Row 3 has NULLs, which must show as
// empty text. Empty has a Name but no Phone or Age, so a form bound for People cannot open it
// without an error.
const char* const kSchema = R"(
CREATE TABLE People (
    ID INTEGER PRIMARY KEY,
    Name TEXT(10) NOT NULL,
    Phone TEXT(5),
    Age INTEGER
);
INSERT INTO People VALUES (1, 'Иванов', '111', 40);
INSERT INTO People VALUES (2, 'Петров', '222', 35);
INSERT INTO People VALUES (3, 'Сидоров', NULL, NULL);
CREATE TABLE Empty (ID INTEGER PRIMARY KEY, Name TEXT(10));
)";

// The boxes name a Source but no field, so each test chooses its own binding. TabOrder decides
// where Tab and Backtab lead: Name, Phone, Age, Save. Save is the default button, which is why
// Enter in a box reaches it.
const char* const kLayout = R"(object Editor: TTestForm
  Left = 100
  Top = 100
  Width = 420
  Height = 200
  object Table: TADOTable
  end
  object Source: TDataSource
    DataSet = Table
  end
  object NameEdit: TDBEdit
    Left = 8
    Top = 8
    Width = 185
    Height = 21
    DataSource = Source
    TabOrder = 0
  end
  object PhoneEdit: TDBEdit
    Left = 8
    Top = 40
    Width = 185
    Height = 21
    DataSource = Source
    TabOrder = 1
  end
  object AgeEdit: TDBEdit
    Left = 8
    Top = 72
    Width = 185
    Height = 21
    DataSource = Source
    TabOrder = 2
  end
  object Save: TButton
    Left = 220
    Top = 8
    Width = 100
    Height = 25
    Caption = 'Сохранить'
    Default = True
    TabOrder = 3
    OnClick = SaveClick
  end
end
)";

// Gives each test its own folder, database and shown form. The table is left closed with its
// connection and table name set, so a test can still change the table or the fields before opening
// it. The component pointers are looked up in form_ and must not be used once TearDown has reset
// it.
class DBEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = folder_.Path("people.db");
        ExecSql(file_, kSchema);

        TestDialogs().ClearRecord();
        form_ = std::make_unique<TTestForm>();
        // Registered before the layout is loaded, because the layout's OnClick refers to this
        // handler by name.
        form_->RegisterHandler("SaveClick", [this](TObject*) { ++saves_; });
        LayoutFile file(kLayout);
        form_->LoadLayout(file.Path(), "TTestForm");
        table_ = form_->FindComponent<TADOTable>("Table");
        name_ = form_->FindComponent<TDBEdit>("NameEdit");
        phone_ = form_->FindComponent<TDBEdit>("PhoneEdit");
        age_ = form_->FindComponent<TDBEdit>("AgeEdit");
        save_ = form_->FindComponent<TButton>("Save");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with a null component.
        ASSERT_TRUE(table_ && name_ && phone_ && age_ && save_);
        table_->SetConnectionString(arsenal::data::BuildConnectionString(file_));
        table_->SetTableName("People");
        form_->Show();
        // Qt gives keyboard focus only within the active window; without this wait the focus
        // checks and key presses could come too early.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Widget()));
    }

    void TearDown() override {
        // The form goes first, so a dialog raised while it closes still finds its queued answer.
        // An answer left over means that an expected dialog did not appear; it is then cleared so
        // that it cannot answer a dialog of the next test.
        form_.reset();
        EXPECT_EQ(TestDialogs().PendingAnswers(), 0u);
        TestDialogs().ClearAnswers();
    }

    // Called on a closed table this only stores the names; the lookup of all three happens in
    // Open.
    void BindAll() {
        name_->SetDataField(QStringLiteral("Name"));
        phone_->SetDataField(QStringLiteral("Phone"));
        age_->SetDataField(QStringLiteral("Age"));
    }
    void OpenBound() {
        BindAll();
        table_->Open();
    }
    void Focus(TDBEdit* edit) {
        edit->SetFocus();
        // A failed ASSERT returns from this helper only, so the calling test goes on and may
        // report further failures.
        ASSERT_TRUE(edit->Focused());
    }
    // Replaces the box's text as the user does, the focus given from code: select all, type.
    void Type(TDBEdit* edit, const QString& text) {
        Focus(edit);
        ReplaceText(edit->LineEdit(), text);
    }
    std::vector<QString> Shown() const { return {name_->Text(), phone_->Text(), age_->Text()}; }

    // Declared first and therefore destroyed last, after the form whose table uses the database
    // file inside it.
    arsenal::test::TempDir folder_;
    std::string file_;
    std::unique_ptr<TTestForm> form_;
    TADOTable* table_ = nullptr;
    TDBEdit* name_ = nullptr;
    TDBEdit* phone_ = nullptr;
    TDBEdit* age_ = nullptr;
    TButton* save_ = nullptr;
    int saves_ = 0;
};

using TextList = std::vector<QString>;

} // namespace

TEST_F(DBEditTest, UnboundBoxShowsNothingAndTakesNoTyping) {
    table_->Open();
    name_->SetDataField(QStringLiteral("Name"));
    EXPECT_EQ(name_->Text(), QStringLiteral("Иванов"));
    for (TDBEdit* edit : {phone_, age_}) {
        EXPECT_EQ(edit->Field(), nullptr);
        EXPECT_EQ(edit->Text(), QString());
        EXPECT_FALSE(edit->CanEdit());
        Focus(edit);
        TypeInto(edit->LineEdit(), QStringLiteral("77"));
        EXPECT_EQ(edit->Text(), QString());
    }
    // The refused keys must not put the row into editing either.
    EXPECT_EQ(table_->State(), dsBrowse);

    // Unbinding a bound box empties it as well.
    name_->SetDataField(QString());
    EXPECT_EQ(name_->Text(), QString());
    EXPECT_EQ(name_->Field(), nullptr);
}

TEST_F(DBEditTest, FieldIsLookedUpWhenSetOnAnOpenTableAndAtEveryOpening) {
    // Closed: nothing is looked up, nothing fails.
    EXPECT_NO_THROW(name_->SetDataField(QStringLiteral("License")));
    EXPECT_EQ(name_->DataField(), QStringLiteral("License"));
    phone_->SetDataField(QStringLiteral("Phone"));

    try {
        table_->Open();
        FAIL() << "opening with a box bound to a missing field must fail";
    } catch (const EDatabaseError& e) {
        // The text starts with the component's name, so the message tells which box has the wrong
        // field.
        EXPECT_STREQ(e.what(), "NameEdit: Field 'License' not found");
    }
    // The table is open all the same, and the other boxes show it.
    EXPECT_TRUE(table_->Active());
    EXPECT_EQ(phone_->Text(), QStringLiteral("111"));
    EXPECT_EQ(name_->Field(), nullptr);
    // The failure is told once per opening, not again by later changes.
    EXPECT_NO_THROW(table_->Next());
    EXPECT_EQ(phone_->Text(), QStringLiteral("222"));

    // On the open table the lookup is immediate; the name stays for the next opening.
    struct Case {
        // Here found means that no error is expected. The lower-case "name" must match the column
        // Name, so the lookup ignores case. Next has moved to row 2, hence the expected Петров for
        // a found field.
        const char* name;
        bool found;
    } cases[] = {{"Name", true}, {"name", true}, {"Nickname", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.found) {
            EXPECT_NO_THROW(name_->SetDataField(QString::fromUtf8(c.name)));
        } else {
            try {
                name_->SetDataField(QString::fromUtf8(c.name));
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("NameEdit: Field '") + c.name + "' not found");
            }
        }
        EXPECT_EQ(name_->DataField(), QString::fromUtf8(c.name));
        // A case without a name raises no error but binds nothing, so the field must be non-null
        // only when found is true and the name is not empty.
        EXPECT_EQ(name_->Field() != nullptr, c.found && *c.name);
        EXPECT_EQ(name_->Text(), c.found && *c.name ? QStringLiteral("Петров") : QString());
    }

    // Closing looks nothing up; reopening another table checks every bound box again.
    name_->SetDataField(QStringLiteral("Name"));
    // The valid Name is set again before closing so that NameEdit passes the next opening and the
    // error comes from PhoneEdit.
    table_->Close();
    EXPECT_EQ(Shown(), TextList({"", "", ""}));
    table_->SetTableName("Empty");
    try {
        table_->Open();
        FAIL() << "Phone is not a field of Empty";
    } catch (const EDatabaseError& e) {
        // Age is missing from Empty as well, yet the one error raised names PhoneEdit.
        EXPECT_STREQ(e.what(), "PhoneEdit: Field 'Phone' not found");
    }
    // The failure of one box does not undo the binding of another.
    EXPECT_NE(name_->Field(), nullptr);
}

TEST_F(DBEditTest, FollowsEveryMoveOfTheCurrentRow) {
    OpenBound();
    EXPECT_EQ(Shown(), TextList({"Иванов", "111", "40"}));
    table_->Next();
    EXPECT_EQ(Shown(), TextList({"Петров", "222", "35"}));
    // A value is shown from its start, whatever its length.
    EXPECT_EQ(name_->LineEdit()->cursorPosition(), 0);
    table_->Last();
    EXPECT_EQ(Shown(), TextList({"Сидоров", "", ""}));
    // Insert shows a blank new row; Cancel must bring back the row that was current before it, the
    // third one.
    table_->Insert();
    EXPECT_EQ(Shown(), TextList({"", "", ""}));
    table_->Cancel();
    EXPECT_EQ(Shown(), TextList({"Сидоров", "", ""}));
    table_->First();
    // A value written elsewhere (the grid, code) shows at once.
    table_->Edit();
    table_->FieldByName("Phone")->SetAsString("999");
    EXPECT_EQ(phone_->Text(), QStringLiteral("999"));
    table_->Cancel();
    EXPECT_EQ(phone_->Text(), QStringLiteral("111"));
}

// A typed value passes through three places: the box, the field when the focus leaves, and the
// file on Post. The checks after each step show that it has gone no further than it should.
TEST_F(DBEditTest, TypingEditsTheRowAndLeavingTheBoxWritesTheField) {
    OpenBound();
    Type(phone_, QStringLiteral("12345"));
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_TRUE(phone_->Modified());
    // Nothing is written while the focus stays in the box.
    EXPECT_FALSE(table_->Modified());
    EXPECT_EQ(table_->FieldByName("Phone")->AsString(), "111");

    // Tab leads to AgeEdit by TabOrder, and leaving PhoneEdit is what writes the field.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(age_->Focused());
    EXPECT_TRUE(table_->Modified());
    EXPECT_FALSE(phone_->Modified());
    EXPECT_EQ(table_->FieldByName("Phone")->AsString(), "12345");
    // The field already holds 12345, but the file keeps 111 until Post.
    EXPECT_EQ(QueryOne(file_, "SELECT Phone FROM People WHERE ID = 1"), "111");

    table_->Post();
    EXPECT_EQ(QueryOne(file_, "SELECT Phone FROM People WHERE ID = 1"), "12345");
    EXPECT_EQ(phone_->Text(), QStringLiteral("12345"));
}

TEST_F(DBEditTest, EscapePutsTheFieldsValueBack) {
    OpenBound();
    Type(name_, QStringLiteral("Кто-то"));
    // Makes sure the typing took effect; otherwise Escape would have nothing to undo and the next
    // check would prove nothing.
    ASSERT_EQ(name_->Text(), QStringLiteral("Кто-то"));
    Press(Qt::Key_Escape);
    EXPECT_EQ(name_->Text(), QStringLiteral("Иванов"));
    EXPECT_FALSE(name_->Modified());
    // The row stays in editing; leaving the box now writes nothing.
    EXPECT_EQ(table_->State(), dsEdit);
    Press(Qt::Key_Tab);
    EXPECT_FALSE(table_->Modified());
    table_->Cancel();
    EXPECT_EQ(QueryOne(file_, "SELECT Name FROM People WHERE ID = 1"), "Иванов");
}

TEST_F(DBEditTest, TextFieldTakesNoMoreCharactersThanItsSize) {
    OpenBound();
    EXPECT_EQ(phone_->MaxLength(), 5);
    EXPECT_EQ(name_->MaxLength(), 10);
    // Zero stands for no limit, as Age is not a text field.
    EXPECT_EQ(age_->MaxLength(), 0);
    Type(phone_, QStringLiteral("1234567"));
    EXPECT_EQ(phone_->Text(), QStringLiteral("12345"));
    // Cyrillic counts by characters, not bytes.
    Type(name_, QStringLiteral("Абвгдеёжзийк"));
    // Twelve letters typed, ten kept. In UTF-8 these ten take twenty bytes, so a limit counted in
    // bytes would have cut the name to five.
    EXPECT_EQ(name_->Text(), QStringLiteral("Абвгдеёжзи"));
    Type(age_, QStringLiteral("123456789012"));
    EXPECT_EQ(age_->Text(), QStringLiteral("123456789012"));
    // Drops the digits still pending in AgeEdit, so they are not written to the field when the row
    // is cancelled.
    Press(Qt::Key_Escape);
    table_->Cancel();

    // A stored value longer than the size is shown whole, never cut.
    table_->Close();
    // Nine characters go into TEXT(5), which SQLite allows; the limit of 5 applies to typing, not
    // to showing.
    ExecSql(file_, "UPDATE People SET Phone = '123456789' WHERE ID = 1");
    table_->Open();
    EXPECT_EQ(phone_->Text(), QStringLiteral("123456789"));
}

TEST_F(DBEditTest, ReadOnlyBoxIsNotEditable) {
    OpenBound();
    phone_->SetReadOnly(true);
    Focus(phone_);
    TypeInto(phone_->LineEdit(), QStringLiteral("9"));
    EXPECT_EQ(phone_->Text(), QStringLiteral("111"));
    EXPECT_EQ(table_->State(), dsBrowse);
}

// A dataset that cannot be modified: an Access file.
TEST_F(DBEditTest, DataOfAnAccessFileIsNotEditable) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    // The test works on a copy, so the shared fixture file stays as it is.
    const QString copy = QString::fromStdString(folder_.Path("DateTest.mdb"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(arsenal::test::FixturePath("DateTestDatabase.mdb")), copy));
    table_->SetConnectionString(arsenal::data::BuildConnectionString(copy.toStdString()));
    table_->SetTableName("DateTest");
    name_->SetDataField(QStringLiteral("ShortTextCol"));
    phone_->SetDataField(QString());
    age_->SetDataField(QString());
    table_->Open();
    // With a bound field, CanEdit can be false only because of the data and not for want of a
    // binding.
    ASSERT_NE(name_->Field(), nullptr);
    const QString shown = name_->Text();
    EXPECT_FALSE(name_->CanEdit());
    Focus(name_);
    TypeInto(name_->LineEdit(), QStringLiteral("x"));
    // Deleting is tried as well as typing, since a box could refuse new characters and still let
    // old ones be removed.
    Press(Qt::Key_Backspace);
    EXPECT_EQ(name_->Text(), shown);
    EXPECT_EQ(table_->State(), dsBrowse);
}

// Enter runs the button's handler without moving the focus, so the write that comes with leaving
// the box does not happen.
TEST_F(DBEditTest, EnterPressesTheDefaultButtonAndLeavesTheTextPending) {
    OpenBound();
    Type(name_, QStringLiteral("Орлов"));
    Press(Qt::Key_Return);
    EXPECT_EQ(saves_, 1);
    EXPECT_TRUE(name_->Focused());
    EXPECT_TRUE(name_->Modified());
    EXPECT_FALSE(table_->Modified());
    EXPECT_EQ(name_->Text(), QStringLiteral("Орлов"));

    // Posting writes the pending text first.
    table_->Post();
    EXPECT_EQ(QueryOne(file_, "SELECT Name FROM People WHERE ID = 1"), "Орлов");
    EXPECT_FALSE(name_->Modified());
}

TEST_F(DBEditTest, ClickingAButtonWritesTheTextBeforeTheClick) {
    OpenBound();
    bool modifiedAtClick = false;
    // Replaces the counting handler for this test and records the table's state at the moment of
    // the click. A check made after the click could not tell whether the write came before or
    // after the handler.
    save_->SetOnClick([&](TObject*) { modifiedAtClick = table_->Modified(); });
    Type(phone_, QStringLiteral("555"));
    Click(save_);
    EXPECT_TRUE(modifiedAtClick);
    EXPECT_EQ(table_->FieldByName("Phone")->AsString(), "555");
}

TEST_F(DBEditTest, RefusedValueIsReportedAndStaysInTheBox) {
    OpenBound();
    Type(age_, QStringLiteral("сорок"));
    // The answer is queued before the key press because the dialog opens while that key is being
    // handled.
    TestDialogs().Press(arsenal::ui::MsgButton::OK);
    Press(Qt::Key_Backtab);
    // Must be an ASSERT: calling back() on an empty record is undefined.
    ASSERT_EQ(TestDialogs().Record().size(), 1u);
    const QString message = TestDialogs().Record().back().text;
    EXPECT_EQ(TestDialogs().Record().back().icon, arsenal::ui::MsgIcon::Error);
    EXPECT_TRUE(message.contains(QStringLiteral("Age"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("сорок"))) << message.toStdString();
    EXPECT_EQ(age_->Text(), QStringLiteral("сорок"));
    EXPECT_TRUE(age_->Modified());
    EXPECT_EQ(table_->State(), dsEdit);
    // The focus comes back to the box to be corrected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return age_->Focused(); }, 2000));
    Type(age_, QStringLiteral("41"));
    table_->Post();
    EXPECT_EQ(QueryOne(file_, "SELECT Age FROM People WHERE ID = 1"), "41");
}

TEST_F(DBEditTest, TypingIntoAnEmptyTableStartsANewRow) {
    table_->SetTableName("Empty");
    name_->SetDataField(QStringLiteral("Name"));
    table_->Open();
    Type(name_, QStringLiteral("Первый"));
    // With no row to edit, typing begins an insert instead. The ID is left out, and SQLite assigns
    // it for an INTEGER PRIMARY KEY.
    EXPECT_EQ(table_->State(), dsInsert);
    EXPECT_EQ(name_->Text(), QStringLiteral("Первый"));
    table_->Post();
    EXPECT_EQ(QueryOne(file_, "SELECT Name FROM Empty"), "Первый");
}

TEST_F(DBEditTest, ValueLongerThanAnEditBoxHoldsIsShownFromItsStartAndNeverCut) {
    // A field without a size, as other tools write it, holding texts longer than a box holds.
    const struct {
        int id;
        // Both lengths must be above kMaxEditChars for the checks below to hold, and even, because
        // the text is built from pairs of letters.
        int chars;
    } values[] = {{1, 40000}, {2, 1000000}};
    std::string sql = "ALTER TABLE People ADD COLUMN Note TEXT;";
    for (const auto& v : values) {
        // zeroblob(n) gives n zero bytes, hex turns them into n pairs "00", and replace makes each
        // pair "жи". For 40000 characters n is 20000, giving 20000 pairs.
        sql += "UPDATE People SET Note = replace(hex(zeroblob(" + std::to_string(v.chars / 2) + ")), '00', 'жи') " +
               "WHERE ID = " + std::to_string(v.id) + ";";
    }
    ExecSql(file_, sql);
    name_->SetDataField(QStringLiteral("Name"));
    age_->SetDataField(QStringLiteral("Note"));
    table_->Open();
    for (const auto& v : values) {
        SCOPED_TRACE(v.chars);
        const QString shown = age_->Text();
        EXPECT_EQ(shown.size(), arsenal::ui::kMaxEditChars);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("жижи")));
        // The box holds only the start of the value, so writing its text back would cut the stored
        // one.
        EXPECT_TRUE(age_->LineEdit()->isReadOnly());

        // Typing into it says why it is not edited there, and changes nothing.
        Focus(age_);
        // Cleared on each pass so that the count of one dialog below is for this row alone.
        TestDialogs().ClearRecord();
        TestDialogs().Press(arsenal::ui::MsgButton::OK);
        Press(Qt::Key_Delete);
        EXPECT_EQ(TestDialogs().Record().size(), 1u);
        for (const auto& box : TestDialogs().Record()) {
            EXPECT_TRUE(box.text.contains(QStringLiteral("\"Note\""))) << box.text.toStdString();
        }
        EXPECT_EQ(table_->State(), dsBrowse);
        EXPECT_EQ(age_->Text(), shown);

        // Another field of the row changed and stored: the long value stays whole.
        Type(name_, QStringLiteral("Орлов"));
        // Leaving NameEdit writes the name, and the focus is in the long box when Post runs. If
        // Post or a focus change wrote the box's shortened text, the length check below would
        // fail.
        Focus(age_);
        table_->Post();
        const std::string id = std::to_string(v.id);
        EXPECT_EQ(QueryOne(file_, "SELECT Name FROM People WHERE ID = " + id), "Орлов");
        // SQLite's length counts characters of a text, not bytes, so it compares directly with
        // chars.
        EXPECT_EQ(QueryOne(file_, "SELECT length(Note) FROM People WHERE ID = " + id), std::to_string(v.chars));
        // Moves from row 1 to row 2, and after the last pass to row 3, whose Note is NULL.
        table_->Next();
    }
    // A short value in the same box is edited as any other.
    EXPECT_FALSE(age_->LineEdit()->isReadOnly());
    Type(age_, QStringLiteral("коротко"));
    // Moving to another box writes the short text into Note before Post stores the row.
    Focus(name_);
    table_->Post();
    EXPECT_EQ(QueryOne(file_, "SELECT Note FROM People WHERE ID = 3"), "коротко");
}
