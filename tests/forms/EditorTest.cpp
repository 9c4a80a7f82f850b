// The record editor end to end: the real windows over a small SQLite file, connected through the
// main window as the user does it, every stored change read back through a second connection.

#include "tests/forms/FormsFixture.h"
#include "tests/support/Registers.h"

#include "data/ADODataSet.h"
#include "data/DataSource.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "ui/db/DBEdit.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBNavigator.h"

#include <QTableView>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Texts in failure messages as text.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace arsenal::test {

namespace {

// Most tests follow one path: MakeDatabase creates a file, ConnectTo opens it in Form1, OpenEditor
// shows Form2, and the result is read back with QueryOne. Form1 and Form2 share one table, so a
// change made in either window shows in the other. Tests that loop over cases reuse the same
// windows, so bindings and the checked radio button carry over unless the case resets them.
class EditorTest : public FormsTest {
protected:
    // A new file in the temporary folder: the editor's register, or the tables `sql` makes.
    std::string MakeDatabase() { return MakeRegister(dir_, NextFile(), RegisterRows::Editor); }
    std::string MakeDatabase(const std::string& sql) {
        const std::string file = dir_.Path(NextFile());
        ExecSql(file, sql);
        return file;
    }
    // The counter is raised first, so the names run arsenal1.db, arsenal2.db and so on, and a loop
    // that calls MakeDatabase again gets a new file.
    std::string NextFile() { return "arsenal" + std::to_string(++files_) + ".db"; }
    // Connects and makes "Редактировать" usable, with the table of `radio` open.
    void ConnectTo(const std::string& path, TRadioButton* radio) {
        Connect(path);
        // A connect does not enable Button4; a radio handler does, and it runs only on a change of
        // choice. RadioButton1 may already be checked, so the detour through RadioButton2 makes
        // the click below count. The detour opens Guns, so the file needs that table as well.
        if (radio == Form1->RadioButton1) {
            Click(Form1->RadioButton2);
        }
        Click(radio);
        ASSERT_TRUE(Form1->Button4->Enabled());
    }
    void OpenEditor() {
        Click(Form1->Button4);
        // Keys go to the active window, so typing must wait for Form2. A failed ASSERT here leaves
        // only this helper, and the test body goes on.
        ASSERT_TRUE(WaitUntilActive(Form2));
    }
    std::array<TLabel*, 5> Labels() const {
        return {Form2->Label1, Form2->Label2, Form2->Label3, Form2->Label4, Form2->Label5};
    }
    std::array<TDBEdit*, 5> Edits() const {
        return {Form2->DBEdit1, Form2->DBEdit2, Form2->DBEdit3, Form2->DBEdit4, Form2->DBEdit5};
    }
    // Expects exactly one error box with `text`, answered with OK.
    void ExpectError(const std::function<void()>& action, const QString& text) {
        // Clearing first makes the check cover only what the action shows. The OK is scripted
        // before the action because the box appears inside it, and the record is cleared again at
        // the end so that later checks for no messages still hold.
        Dialogs().ClearRecord();
        Dialogs().Press(ui::MsgButton::OK);
        action();
        // Comparing whole lists checks both the text and that there was just one box; stopping
        // here on failure also keeps back() off an empty record.
        ASSERT_EQ(Messages(), QStringList{text});
        EXPECT_EQ(Dialogs().Record().back().icon, ui::MsgIcon::Error);
        Dialogs().ClearRecord();
    }
    TADOTable* Table() const { return Form1->ADOTable1; }

    TempDir dir_;
    int files_ = 0;
};

// What the editor should show for one table. In firstRow an empty string means an empty box, while
// nullptr means some text must be there without saying which, as for the two dates of Kontrol.
struct Binding {
    const char* table;
    std::array<const char*, 5> names; // row 5: nullptr when it keeps what it had
    bool row5Visible;
    std::array<const char*, 5> firstRow;
};

// The order is that of the radio buttons: the tests use one index for both arrays, and the last
// test takes entry 2 as Kontrol.
const Binding kBindings[] = {
    {"Sotrudniki",
     {"ID_S", "FIO", "Telefon", "Adress", "License"},
     true,
     {"1", "Иванов Иван", "111", "ул. Ленина, 1", "A-1"}},
    {"Guns", {"ID_G", "Model_guns", "№_Identifick", "ID_S", nullptr}, false, {"7", "ПМ", "ГА 1001", "1", ""}},
    {"Kontrol", {"ID_S", "ID_G", "Date_take", "Date_put", nullptr}, false, {"1", "7", nullptr, nullptr, ""}},
};

} // namespace

TEST_F(EditorTest, WindowIsBuiltAsStoredAndHiddenAtStart) {
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form2->Caption(), QStringLiteral("Добавить/Редактировать"));
    // Comparing the four numbers as one vector prints the whole rectangle when any of them
    // differs.
    EXPECT_EQ(std::vector<int>({Form2->Left(), Form2->Top(), Form2->Width(), Form2->Height()}),
              std::vector<int>({288, 291, 478, 279}));

    struct Place {
        TControl* control;
        int left, top, width, height, tabOrder;
    };
    const Place places[] = {
        {Form2->DBNavigator1, 16, 176, 440, 25, 0}, {Form2->Button1, 184, 208, 145, 25, 1},
        {Form2->Button2, 344, 208, 115, 25, 2},     {Form2->Button3, 40, 208, 129, 25, 3},
        {Form2->DBEdit1, 152, 8, 185, 21, 4},       {Form2->DBEdit2, 152, 40, 185, 21, 5},
        {Form2->DBEdit3, 152, 72, 185, 21, 6},      {Form2->DBEdit4, 152, 104, 185, 21, 7},
        {Form2->DBEdit5, 152, 136, 185, 21, 8},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->Name());
        EXPECT_EQ(p.control->Parent(), Form2);
        EXPECT_EQ(std::vector<int>({p.control->Left(), p.control->Top(), p.control->Width(), p.control->Height()}),
                  std::vector<int>({p.left, p.top, p.width, p.height}));
        EXPECT_EQ(p.control->TabOrder(), p.tabOrder);
        EXPECT_TRUE(p.control->Visible());
    }
    // The labels do not line up evenly with the boxes: the first is 8 below the top of its box and
    // the last 8 above, while the middle three match. Hence a list and not a formula.
    const int labelTops[] = {16, 40, 72, 104, 128};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        TLabel* label = Labels()[static_cast<size_t>(i)];
        EXPECT_EQ(label->Left(), 24);
        EXPECT_EQ(label->Top(), labelTops[i]);
        EXPECT_EQ(label->Caption(), QString());
        EXPECT_TRUE(label->Visible());
        EXPECT_TRUE(label->Font().Bold);
        EXPECT_EQ(label->Font().Height, 19);
        TDBEdit* edit = Edits()[static_cast<size_t>(i)];
        // The data source is set from the start but the field name is empty, so a box shows
        // nothing until Button4 on the main window binds it.
        EXPECT_EQ(edit->DataSource(), Form1->DataSource1);
        EXPECT_EQ(edit->DataField(), QString());
    }
    EXPECT_EQ(Form2->DBNavigator1->DataSource(), Form1->DataSource1);
    EXPECT_TRUE(Form2->DBNavigator1->Flat());
    const std::pair<TButton*, const char*> buttons[] = {
        {Form2->Button1, "Сохранить"}, {Form2->Button2, "Закрыть"}, {Form2->Button3, "Добавить"}};
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->Caption(), QString::fromUtf8(caption));
        EXPECT_TRUE(button->Default());
    }
    // Enter from a field edit box presses the first of the three.
    EXPECT_EQ(Form2->FindDefaultButton(), Form2->Button1);
}

TEST_F(EditorTest, BindsTheRowsToTheCheckedTable) {
    const std::string path = MakeDatabase();
    TRadioButton* radios[] = {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3};
    for (size_t t = 0; t < 3; ++t) {
        const Binding& b = kBindings[t];
        SCOPED_TRACE(b.table);
        ConnectTo(path, radios[t]);
        OpenEditor();
        EXPECT_TRUE(Form2->Visible());
        for (size_t row = 0; row < 5; ++row) {
            SCOPED_TRACE(row + 1);
            // A missing name is expected as an empty caption and an empty field name. That holds
            // for row 5 of Guns and Kontrol only because the editor was closed, and so cleared,
            // after the table before.
            const QString name = b.names[row] ? QString::fromUtf8(b.names[row]) : QString();
            EXPECT_EQ(Labels()[row]->Caption(), name);
            EXPECT_EQ(Edits()[row]->DataField(), name);
            EXPECT_EQ(Edits()[row]->Field() != nullptr, b.names[row] != nullptr);
            if (b.firstRow[row]) {
                EXPECT_EQ(Edits()[row]->Text(), QString::fromUtf8(b.firstRow[row]));
            } else {
                EXPECT_FALSE(Edits()[row]->Text().isEmpty());
            }
        }
        EXPECT_EQ(Form2->Label5->Visible(), b.row5Visible);
        EXPECT_EQ(Form2->DBEdit5->Visible(), b.row5Visible);
        Click(Form2->Button2);
        EXPECT_FALSE(Form2->Visible());
    }

    // Row 5 comes back with "License" only by a binding to Sotrudniki.
    Click(Form1->RadioButton1);
    OpenEditor();
    EXPECT_TRUE(Form2->Label5->Visible());
    EXPECT_EQ(Form2->Label5->Caption(), QStringLiteral("License"));
    EXPECT_EQ(Form2->DBEdit5->Text(), QStringLiteral("A-1"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EditorTest, TypedValueSavedWithTheMouseIsStored) {
    // The cases cover a plain text, a number and a date. For the number the query asks for typeof,
    // since "2" stored as text would otherwise look the same. The date is typed without seconds,
    // shown with ":00" added, and stored in year-month-day order.
    struct Case {
        int radio; // 0 Sotrudniki, 1 Guns, 2 Kontrol
        int row;   // 1-based row of the editor
        const char* typed;
        const char* shown; // the box after saving
        const char* query;
        const char* stored;
    } cases[] = {
        {0, 3, "+7 900 123", "+7 900 123", "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1", "+7 900 123"},
        {1, 4, "2", "2", "SELECT typeof(ID_S) || ' ' || ID_S FROM Guns WHERE ID_G = 7", "integer 2"},
        {2, 4, "16.03.2024 21:30", "16.03.2024 21:30:00", "SELECT Date_put FROM Kontrol", "2024-03-16 21:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string path = MakeDatabase();
        TRadioButton* radios[] = {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3};
        ConnectTo(path, radios[c.radio]);
        OpenEditor();
        TDBEdit* edit = Edits()[static_cast<size_t>(c.row - 1)];
        ReplaceInBox(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(Table()->State(), dsEdit);
        // The mouse click takes the focus from the box, which writes its text to the field before
        // the button's handler posts the row. Saving with Enter skips that step, as the next test
        // shows.
        Click(Form2->Button1);
        EXPECT_EQ(Table()->State(), dsBrowse);
        EXPECT_EQ(QueryOne(path, c.query), c.stored);
        EXPECT_EQ(edit->Text(), QString::fromUtf8(c.shown));
        // The main window's grid shows the stored value.
        ui::DBGridModel* model = Form1->DBGrid1->Model();
        // The column is taken from the field's index, so the check does not depend on the table's
        // layout. Row 0 is right because the edited record is the first one.
        const int column = Table()->FieldByName(edit->DataField().toStdString())->Index();
        EXPECT_EQ(model->data(model->index(0, column)).toString(), QString::fromUtf8(c.shown));
        // Closing clears the bindings. Left bound, the boxes would report missing fields when the
        // next case opens another table.
        Click(Form2->Button2);
    }
    EXPECT_TRUE(Messages().empty());
}

// Enter in a box presses «Сохранить», which stores the row with what the box holds, also when that
// is the row's first change and the box was not left; a value the field refuses is said and stays
// in the box to be corrected, the row in editing.
TEST_F(EditorTest, EnterInABoxStoresTheRowWithWhatIsTypedThere) {
    const std::string path = MakeDatabase();
    ConnectTo(path, Form1->RadioButton1);
    OpenEditor();

    // The first change of the row, then Enter in the same box.
    ReplaceInBox(Form2->DBEdit3, QStringLiteral("333"));
    Press(Qt::Key_Return);
    EXPECT_TRUE(Form2->DBEdit3->Focused());
    EXPECT_EQ(Form2->DBEdit3->Text(), QStringLiteral("333"));
    EXPECT_EQ(Table()->State(), dsBrowse);
    EXPECT_EQ(QueryOne(path, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1"), "333");
    EXPECT_TRUE(Messages().empty());

    // A number that is no number: refused, nothing stored, the text kept for correcting.
    ReplaceInBox(Form2->DBEdit1, QStringLiteral("один"));
    Dialogs().Press(ui::MsgButton::OK);
    Press(Qt::Key_Return);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Form2->DBEdit1->Text(), QStringLiteral("один"));
    EXPECT_EQ(Table()->State(), dsEdit);
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM Sotrudniki WHERE ID_S = 1"), "1");
    Press(Qt::Key_Escape);
    Form1->ADOTable1->Cancel();
    Dialogs().ClearRecord();

    // Another field written first (Tab leaves its box): Enter posts, pending text included.
    ReplaceInBox(Form2->DBEdit4, QStringLiteral("ул. Новая, 5"));
    Press(Qt::Key_Tab);
    EXPECT_TRUE(Table()->Modified());
    ReplaceInBox(Form2->DBEdit3, QStringLiteral("444"));
    Press(Qt::Key_Return);
    EXPECT_EQ(Table()->State(), dsBrowse);
    EXPECT_EQ(QueryOne(path, "SELECT Telefon || '|' || Adress FROM Sotrudniki WHERE ID_S = 1"), "444|ул. Новая, 5");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EditorTest, AddTypeAndSaveStoresANewRowCurrentInEveryWindow) {
    const std::string path = MakeDatabase();
    ConnectTo(path, Form1->RadioButton1);
    Click(Form1->Button3); // the inspector shows the same table
    OpenEditor();
    Click(Form2->Button3);
    EXPECT_EQ(Table()->State(), dsInsert);
    for (TDBEdit* edit : Edits()) {
        EXPECT_EQ(edit->Text(), QString());
    }
    ReplaceInBox(Form2->DBEdit1, QStringLiteral("10"));
    ReplaceInBox(Form2->DBEdit2, QStringLiteral("Новиков Олег"));
    ReplaceInBox(Form2->DBEdit5, QStringLiteral("C-10"));
    // Moving from box to box wrote the first two values; this click writes the third by taking the
    // focus from DBEdit5, then posts the row.
    Click(Form2->Button1);

    EXPECT_EQ(Table()->State(), dsBrowse);
    EXPECT_EQ(QueryOne(path, "SELECT FIO || '|' || License FROM Sotrudniki WHERE ID_S = 10"), "Новиков Олег|C-10");
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM Sotrudniki"), "3");
    EXPECT_EQ(Form2->DBEdit2->Text(), QStringLiteral("Новиков Олег"));
    for (TDBGrid* grid : {Form1->DBGrid1, Form3->DBGrid1}) {
        // Both grids are named DBGrid1, so the trace uses the name of the owning form to tell them
        // apart.
        SCOPED_TRACE(grid->Owner()->Name());
        const int row = grid->View()->currentIndex().row();
        // A view without a current row gives -1, which must not be used as a row index below.
        ASSERT_GE(row, 0);
        EXPECT_EQ(grid->Model()->data(grid->Model()->index(row, 1)).toString(), QStringLiteral("Новиков Олег"));
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EditorTest, SaveWithNoChangeDoesNothing) {
    const std::string path = MakeDatabase();
    ConnectTo(path, Form1->RadioButton1);
    OpenEditor();
    Click(Form2->Button1);
    EXPECT_EQ(Table()->State(), dsBrowse);

    // Right after "Добавить" with nothing typed: the new row stays in insert state.
    Click(Form2->Button3);
    // An insert with no field written counts as unchanged, so the save neither posts an empty row
    // nor cancels it. The count stays at 2 while the table waits in dsInsert.
    Click(Form2->Button1);
    EXPECT_EQ(Table()->State(), dsInsert);
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM Sotrudniki"), "2");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EditorTest, SaveRefusedByTheEngineKeepsTheRowEditable) {
    const std::string path = MakeDatabase();
    ConnectTo(path, Form1->RadioButton1);
    OpenEditor();
    Click(Form2->Button3);
    ReplaceInBox(Form2->DBEdit3, QStringLiteral("999"));
    // FIO is required.
    Dialogs().Press(ui::MsgButton::OK);
    Click(Form2->Button1);
    ASSERT_EQ(Messages().size(), 1);
    // Only the field name is looked for, because the rest of the message is the engine's own
    // wording.
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("FIO"))) << Messages()[0].toStdString();
    EXPECT_EQ(Table()->State(), dsInsert);
    EXPECT_EQ(Form2->DBEdit3->Text(), QStringLiteral("999"));
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM Sotrudniki"), "2");

    // Corrected and saved again.
    ReplaceInBox(Form2->DBEdit2, QStringLiteral("Орлов"));
    Click(Form2->Button1);
    EXPECT_EQ(Table()->State(), dsBrowse);
    // The row is found by the phone number typed before the refusal, which proves that the failed
    // post kept the earlier value and that only the name had to be added.
    EXPECT_EQ(QueryOne(path, "SELECT FIO FROM Sotrudniki WHERE Telefon = '999'"), "Орлов");
}

TEST_F(EditorTest, EditingBeforeAnyConnection) {
    Click(Form1->RadioButton2); // enables "Редактировать" without a connection
    OpenEditor();
    EXPECT_TRUE(Messages().empty());
    // Captions and field names are set even with no table open; only the fields themselves are
    // missing, so the boxes stay empty and Field() is null.
    EXPECT_EQ(Form2->Label1->Caption(), QStringLiteral("ID_G"));
    for (TDBEdit* edit : Edits()) {
        EXPECT_EQ(edit->Text(), QString());
        EXPECT_EQ(edit->Field(), nullptr);
    }
    for (int b = nbFirst; b <= nbRefresh; ++b) {
        EXPECT_FALSE(Form2->DBNavigator1->ButtonEnabled(static_cast<TNavigateBtn>(b))) << b;
    }
    // With the table closed there is no change to post, so saving stays silent, whereas adding a
    // row needs an open table and shows the error.
    Click(Form2->Button1);
    EXPECT_TRUE(Messages().empty());
    ExpectError([&] { Click(Form2->Button3); }, QStringLiteral("Таблица не открыта: база данных не подключена."));
    EXPECT_FALSE(Table()->Active());
    Click(Form2->Button2);
    EXPECT_FALSE(Form2->Visible());
    for (size_t row = 0; row < 5; ++row) {
        EXPECT_EQ(Labels()[row]->Caption(), QString());
        EXPECT_EQ(Edits()[row]->DataField(), QString());
    }
}

TEST_F(EditorTest, CloseClearsAndHidesAndLeavesAPendingRowAsItWas) {
    const std::string path = MakeDatabase();
    ConnectTo(path, Form1->RadioButton1);
    OpenEditor();
    Click(Form2->Button3);
    ReplaceInBox(Form2->DBEdit2, QStringLiteral("Белов"));
    // The click moves the focus out of DBEdit2, so "Белов" is written to the field before the
    // window clears its boxes. That is why the name is found in the table afterwards although the
    // box is empty.
    Click(Form2->Button2);

    EXPECT_FALSE(Form2->Visible());
    for (size_t row = 0; row < 5; ++row) {
        EXPECT_EQ(Labels()[row]->Caption(), QString());
        EXPECT_EQ(Edits()[row]->DataField(), QString());
        EXPECT_EQ(Edits()[row]->Text(), QString());
    }
    EXPECT_TRUE(Form2->Label5->Visible());
    // Neither posted nor cancelled: the row is still being inserted, with the name written.
    EXPECT_EQ(Table()->State(), dsInsert);
    EXPECT_TRUE(Table()->Modified());
    EXPECT_EQ(Table()->FieldByName("FIO")->AsString(), "Белов");
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM Sotrudniki"), "2");
    // Moving to another row posts it.
    Table()->Last();
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM Sotrudniki WHERE FIO = 'Белов'"), "1");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EditorTest, BoxesLeftBoundReportFieldsTheNewTableLacks) {
    const std::string path = MakeDatabase();
    ConnectTo(path, Form1->RadioButton1);
    OpenEditor();
    // Closed by its title bar, the window only hides: the rows stay bound and follow the table.
    Form2->Widget()->close();
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form2->DBEdit2->DataField(), QStringLiteral("FIO"));
    Table()->Next();
    EXPECT_EQ(Form2->DBEdit2->Text(), QStringLiteral("Петров Пётр"));

    // The main window changes to Guns while the editor is bound to Sotrudniki: the table opens,
    // the first box whose field Guns lacks reports it, and the radio handler stops there; the
    // label names the table that is open.
    ExpectError([&] { Click(Form1->RadioButton2); }, QStringLiteral("DBEdit2: Field 'FIO' not found."));
    EXPECT_TRUE(Table()->Active());
    EXPECT_EQ(Table()->TableName(), "Guns");
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Guns"));
    EXPECT_EQ(Form2->DBEdit1->Text(), QStringLiteral("1")); // ID_S of the gun

    // Bound to Guns now: row 5 is hidden and still holds License, so every opening of Guns
    // reports it until "Закрыть".
    OpenEditor();
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(Form2->DBEdit5->Visible());
    EXPECT_EQ(Form2->Label5->Caption(), QStringLiteral("License"));
    EXPECT_EQ(Form2->DBEdit5->DataField(), QStringLiteral("License"));
    Dialogs().AnswerFile(QString::fromStdString(path));
    ExpectError([&] { Click(Form1->Button1); }, QStringLiteral("DBEdit5: Field 'License' not found."));
    EXPECT_TRUE(Table()->Active());

    Click(Form2->Button2);
    Connect(path);
    EXPECT_TRUE(Messages().empty());
    OpenEditor();
    EXPECT_EQ(Form2->Label5->Caption(), QString());
    EXPECT_EQ(Form2->DBEdit5->DataField(), QString());
    EXPECT_FALSE(Form2->DBEdit5->Visible());
}

TEST_F(EditorTest, BindingStopsAtAFieldTheTableLacks) {
    // Files whose tables have other field names than the editor expects.
    struct Case {
        const char* table;
        const char* sql;
        const char* message;
        int failingRow; // 1-based
    } cases[] = {
        {"Sotrudniki",
         "CREATE TABLE Sotrudniki (ID_S INTEGER, FIO TEXT, Phone TEXT, Adress TEXT, License TEXT);"
         "CREATE TABLE Guns (ID_G INTEGER);",
         "DBEdit3: Field 'Telefon' not found.", 3},
        {"Guns",
         "CREATE TABLE Guns (ID_G INTEGER, Model TEXT, \"№_Identifick\" TEXT, ID_S INTEGER);"
         "CREATE TABLE Sotrudniki (ID_S INTEGER);",
         "DBEdit2: Field 'Model_guns' not found.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string path = MakeDatabase(c.sql);
        // Converted to std::string because comparing two char pointers would compare addresses,
        // not text.
        TRadioButton* radio = std::string(c.table) == "Guns" ? Form1->RadioButton2 : Form1->RadioButton1;
        // Each file also holds the other table, since the way to the wanted one passes through it:
        // the first case takes the detour over Guns, and in the second the connect opens
        // Sotrudniki, still checked from the first.
        ConnectTo(path, radio);
        // The editor is opened by a direct click, as the error box appears during the binding and
        // must be answered there.
        ExpectError([&] { Click(Form1->Button4); }, QString::fromUtf8(c.message));
        EXPECT_TRUE(Form2->Visible());
        for (int row = 1; row <= 5; ++row) {
            SCOPED_TRACE(row);
            TDBEdit* edit = Edits()[static_cast<size_t>(row - 1)];
            // A row gets its caption and field name before the field is looked up. With failingRow
            // 3, rows 1 to 3 have both texts, rows 4 and 5 have none, and only rows 1 and 2 have a
            // field.
            EXPECT_EQ(Labels()[static_cast<size_t>(row - 1)]->Caption().isEmpty(), row > c.failingRow);
            EXPECT_EQ(edit->DataField().isEmpty(), row > c.failingRow);
            EXPECT_EQ(edit->Field() != nullptr, row < c.failingRow);
        }
        // The rows after the failing one are left alone: row 5 is not hidden.
        EXPECT_TRUE(Form2->Label5->Visible());
        EXPECT_TRUE(Form2->DBEdit5->Visible());
        Click(Form2->Button2);
    }
}

TEST_F(EditorTest, EditTwiceKeepsTheWindowOpenAndBindsAgain) {
    const std::string path = MakeDatabase();
    ConnectTo(path, Form1->RadioButton3);
    OpenEditor();
    Table()->Last();
    // Button4 is pressed again while the editor is open and the table has moved to its last row;
    // the binding must repeat without an error.
    OpenEditor();
    EXPECT_TRUE(Form2->Visible());
    EXPECT_TRUE(Messages().empty());
    // Only four rows are checked, because the fifth name of Kontrol is nullptr.
    for (size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(Edits()[row]->DataField(), QString::fromUtf8(kBindings[2].names[row]));
        EXPECT_NE(Edits()[row]->Field(), nullptr);
    }
    EXPECT_EQ(Form2->DBEdit2->Text(), QStringLiteral("7"));
}

} // namespace arsenal::test
