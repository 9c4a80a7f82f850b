// Recording a log row through the real windows, as the clerk does it: where the keyboard focus
// goes after the navigator's + and ✎ and the editor's «Добавить», what Enter does while a row is
// being entered, which controls Tab stops at, and what the table label says after a table switch
// that failed. Every stored row is read back through a second connection.

#include "tests/forms/FormsFixture.h"
#include "tests/support/Registers.h"

#include "data/ADODataSet.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "ui/db/DBEdit.h"
#include "ui/db/DBGridModel.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arsenal::test {

namespace {

class LogEntryTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        file_ = MakeRegister(folder_, "chop.mdb", RegisterRows::Windows);
    }
    // Connects and chooses `radio`'s table as the clerk does.
    void ConnectTo(TRadioButton* radio) {
        Connect(file_);
        if (radio == Form1->RadioButton1) {
            Click(Form1->RadioButton2);
        }
        Click(radio);
        ASSERT_TRUE(Form1->ADOTable1->Active());
    }
    std::string LogRows() const { return QueryOne(file_, "SELECT count(*) FROM Kontrol"); }
    static QModelIndex GridCell() { return Form1->DBGrid1->View()->currentIndex(); }
    static bool GridHasFocus() { return Form1->DBGrid1->View()->hasFocus(); }

    TempDir folder_;
    std::string file_;
};

// The widgets Tab would stop at in the window, in the window's focus chain: those that take the
// focus by Tab and can have it now.
std::vector<QWidget*> TabStops(const TForm* form) {
    std::vector<QWidget*> stops;
    QWidget* window = form->Widget();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)) {
            stops.push_back(w);
        }
    }
    return stops;
}

TEST_F(LogEntryTest, NoLabelIsATabStopInAnyWindow) {
    ConnectTo(Form1->RadioButton3);
    Click(Form1->Button4);
    ASSERT_TRUE(WaitUntilActive(Form2));
    Form3->Show();
    ASSERT_TRUE(WaitUntilActive(Form3));
    for (const TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2), static_cast<TForm*>(Form3)}) {
        SCOPED_TRACE(form->Name());
        const std::vector<QWidget*> stops = TabStops(form);
        EXPECT_FALSE(stops.empty());
        for (QWidget* stop : stops) {
            EXPECT_FALSE(stop->inherits("QLabel")) << stop->objectName().toStdString();
        }
    }

    // Tab in the record editor, pressed as the clerk does, goes round its controls and nothing else.
    Form2->Show();
    ASSERT_TRUE(WaitUntilActive(Form2));
    Form2->DBEdit1->SetFocus();
    std::vector<std::string> visited;
    for (int i = 0; i < 8; ++i) {
        Press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const TControl* control = TControl::FromWidget(focus);
        visited.push_back(control ? control->Name() : focus->metaObject()->className());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"DBEdit2", "DBEdit3", "DBEdit4", "DBNavigator1", "Button1", "Button2",
                                                 "Button3", "DBEdit1"}));
}

TEST_F(LogEntryTest, AddInTheEditorPutsTheFocusIntoTheFirstBox) {
    ConnectTo(Form1->RadioButton3);
    Click(Form1->Button4);
    ASSERT_TRUE(WaitUntilActive(Form2));
    Click(Form2->Button3);
    EXPECT_EQ(Form1->ADOTable1->State(), dsInsert);
    EXPECT_TRUE(Form2->DBEdit1->Focused());
    Type(QStringLiteral("3"));
    EXPECT_EQ(Form2->DBEdit1->Text(), QStringLiteral("3"));
}

// The record editor's date boxes take a date as it is typed, Ctrl+; for today and Alt+Down for
// the calendar; «Сохранить» stores what they show in the form the file keeps dates in.
TEST_F(LogEntryTest, TheEditorsDateBoxesTakeTypedDatesTodayAndTheCalendar) {
    ConnectTo(Form1->RadioButton3);
    Click(Form1->Button4);
    ASSERT_TRUE(WaitUntilActive(Form2));
    ReplaceInBox(Form2->DBEdit3, QStringLiteral("31.12.26 8:05"));
    Press(Qt::Key_Tab);
    Click(Form2->Button1);
    EXPECT_EQ(QueryOne(file_, "SELECT Date_take FROM Kontrol"), "2026-12-31 08:05:00");

    Click(Form2->DBEdit4);
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_Semicolon, Qt::ControlModifier);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(Form2->DBEdit4->Text(), today.toString(QStringLiteral("dd.MM.yyyy")));
    Click(Form2->Button1);
    EXPECT_EQ(QueryOne(file_, "SELECT Date_put FROM Kontrol"),
              today.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 00:00:00");

    Click(Form2->DBEdit4);
    Press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    Press(Qt::Key_Left);
    Press(Qt::Key_Return);
    EXPECT_EQ(Form2->DBEdit4->Text(), today.addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
    Click(Form2->Button1);
    EXPECT_EQ(QueryOne(file_, "SELECT Date_put FROM Kontrol"),
              today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 00:00:00");
}

// The record editor's number boxes offer the rows they refer to by name: Enter takes the row
// marked in the list and writes its number into the field, so that the next Enter («Сохранить»)
// stores it. The list takes no click: «Сохранить» pressed with the mouse while it is open stores
// the number typed.
TEST_F(LogEntryTest, TheEditorsNumberBoxesOfferTheRowsByName) {
    ConnectTo(Form1->RadioButton3);
    Click(Form1->Button4);
    ASSERT_TRUE(WaitUntilActive(Form2));
    Click(Form2->Button3);
    ASSERT_TRUE(Form2->DBEdit1->Focused());
    Type(QStringLiteral("сид"));
    EXPECT_TRUE(Form2->DBEdit1->KeepsEnter()) << "the list is open";
    Press(Qt::Key_Return);
    EXPECT_EQ(Form2->DBEdit1->Text(), QStringLiteral("3"));
    EXPECT_TRUE(Form1->ADOTable1->Modified()) << "the number is written at once";
    EXPECT_FALSE(Form2->DBEdit1->KeepsEnter());
    Press(Qt::Key_Tab);
    Type(QStringLiteral("мр"));
    Press(Qt::Key_Return);
    EXPECT_EQ(Form2->DBEdit2->Text(), QStringLiteral("11"));
    Press(Qt::Key_Return); // «Сохранить»
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Kontrol WHERE ID_S = 3 AND ID_G = 11"), "1");

    ReplaceInBox(Form2->DBEdit1, QStringLiteral("2"));
    Click(Form2->Button1);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Kontrol WHERE ID_S = 2 AND ID_G = 11"), "1");
    EXPECT_TRUE(Messages().empty()) << Messages().join("; ").toStdString();

    // A number that is no row's, though names hold it: the list marks nothing, and Enter closes it
    // and presses «Сохранить», which writes the number first (another field of the row is written
    // already) and so meets the field's refusal.
    ReplaceInBox(Form2->DBEdit3, QStringLiteral("1.3.26"));
    Press(Qt::Key_Tab);
    ReplaceInBox(Form2->DBEdit2, QStringLiteral("00"));
    ASSERT_TRUE(Form2->DBEdit2->KeepsEnter()) << "ИЛ 001 and ИЛ 002 hold 00";
    Dialogs().Press(ui::MsgButton::OK);
    Press(Qt::Key_Return);
    EXPECT_FALSE(Form2->DBEdit2->KeepsEnter());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0],
              QStringLiteral(
                  "Поле \"ID_G\" может ссылаться только на строку таблицы \"Guns\", а строки с ID_G = 0 в ней нет."));
    Form1->ADOTable1->Cancel();
}

// What the record editor's box draws after its number: the name of the row the number refers to,
// once the window has had a moment, or nothing.
QString NameBeside(const TDBEdit* box) {
    QTest::qWait(1);
    QApplication::processEvents();
    const auto* tag = box->LineEdit()->findChild<QLabel*>(QStringLiteral("referenceName"));
    return tag && tag->isVisibleTo(box->LineEdit()) ? tag->text() : QString();
}

// The editor's number boxes say whom and what their numbers mean, as the grid does, as the row
// changes and as a row is chosen by name; the name is never part of the box's text nor stored.
TEST_F(LogEntryTest, TheEditorsNumberBoxesShowTheNamesOfTheirRows) {
    // A use of a weapon the register does not have (the log declares no reference to enforce).
    ExecSql(file_, "INSERT INTO Kontrol VALUES (2, 99, '2026-03-02 08:00:00', NULL)");
    ConnectTo(Form1->RadioButton3);
    Click(Form1->Button4);
    ASSERT_TRUE(WaitUntilActive(Form2));
    EXPECT_EQ(NameBeside(Form2->DBEdit1), QStringLiteral("Иванов"));
    EXPECT_EQ(NameBeside(Form2->DBEdit2), QStringLiteral("ИЖ-71, ИЛ 001"));
    EXPECT_EQ(Form2->DBEdit1->Text(), QStringLiteral("1"));
    EXPECT_EQ(NameBeside(Form2->DBEdit3), QString()) << "a date refers to nothing";

    Click(Form2->Button3);
    EXPECT_EQ(NameBeside(Form2->DBEdit1), QString()) << "a new row's empty box";
    Type(QStringLiteral("сид"));
    EXPECT_EQ(NameBeside(Form2->DBEdit1), QString()) << "letters typed are no number";
    Press(Qt::Key_Return);
    EXPECT_EQ(Form2->DBEdit1->Text(), QStringLiteral("3"));
    EXPECT_EQ(NameBeside(Form2->DBEdit1), QStringLiteral("Сидоров"));
    Press(Qt::Key_Tab);
    Type(QStringLiteral("11"));
    EXPECT_EQ(NameBeside(Form2->DBEdit2), QStringLiteral("МР-133, ИЛ 002")) << "a number typed is named too";
    Press(Qt::Key_Tab);
    Type(QStringLiteral("1.3.26"));
    Press(Qt::Key_Tab);
    Click(Form2->Button1);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Kontrol WHERE ID_S = 3 AND ID_G = 11"), "1");
    EXPECT_TRUE(Messages().empty()) << Messages().join("; ").toStdString();

    // The log's first row, moved to with the editor's navigator: the names follow the row.
    QTest::mouseClick(Form2->DBNavigator1->Button(nbFirst), Qt::LeftButton);
    ASSERT_EQ(Form2->DBEdit1->Text(), QStringLiteral("1"));
    EXPECT_EQ(NameBeside(Form2->DBEdit1), QStringLiteral("Иванов"));
    EXPECT_EQ(NameBeside(Form2->DBEdit2), QStringLiteral("ИЖ-71, ИЛ 001"));
    QTest::mouseClick(Form2->DBNavigator1->Button(nbNext), Qt::LeftButton);
    ASSERT_EQ(Form2->DBEdit2->Text(), QStringLiteral("99"));
    EXPECT_EQ(NameBeside(Form2->DBEdit1), QStringLiteral("Петрова"));
    EXPECT_EQ(NameBeside(Form2->DBEdit2), QStringLiteral("нет в Guns"));

    // In Guns the weapon's own number names nothing; the number of the employee it is given to does.
    Click(Form2->Button2);
    Click(Form1->RadioButton2);
    Click(Form1->Button4);
    ASSERT_TRUE(WaitUntilActive(Form2));
    EXPECT_EQ(NameBeside(Form2->DBEdit1), QString());
    EXPECT_EQ(NameBeside(Form2->DBEdit4), QStringLiteral("Иванов"));
}

// The clerk has just chosen Kontrol, so a radio button has the focus: + and the typed number go
// into the new row, and Enter stores it instead of pressing «Подключиться к БД», which would close
// the table and lose the row. A scripted file dialog that nobody expected fails the test.
TEST_F(LogEntryTest, InsertThenTypingThenEnterStoresTheRow) {
    ConnectTo(Form1->RadioButton3);
    ASSERT_TRUE(Form1->RadioButton3->Focused());
    const std::string before = LogRows();

    QTest::mouseClick(Form1->DBNavigator1->Button(nbInsert), Qt::LeftButton);
    EXPECT_EQ(Form1->ADOTable1->State(), dsInsert);
    ASSERT_TRUE(GridHasFocus());
    EXPECT_EQ(GridCell(), Form1->DBGrid1->Model()->index(Form1->DBGrid1->Model()->CurrentRow(), 0));
    Type(QStringLiteral("3"));
    Press(Qt::Key_Return); // writes the cell
    Press(Qt::Key_Return); // stores the row
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(BoxCount(ui::ScriptedDialogs::Kind::FileOpen), 1) << "only the connect's";
    EXPECT_EQ(std::stoi(LogRows()), std::stoi(before) + 1);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Kontrol WHERE ID_S = 3"), "1");

    // ✎ from a radio button: the typing goes into the current row's first cell.
    Form1->RadioButton3->SetFocus();
    QTest::mouseClick(Form1->DBNavigator1->Button(nbEdit), Qt::LeftButton);
    EXPECT_EQ(Form1->ADOTable1->State(), dsEdit);
    ASSERT_TRUE(GridHasFocus());
    EXPECT_EQ(GridCell().column(), 0);
    Type(QStringLiteral("2"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Kontrol WHERE ID_S = 2"), "1");
}

// With a row in editing, Enter on the navigator stores the row; browsing, the window's default
// button takes Enter there as before.
TEST_F(LogEntryTest, EnterOnTheNavigatorStoresARowInEditingElsePressesTheDefaultButton) {
    ConnectTo(Form1->RadioButton3);
    Form1->ADOTable1->Edit();
    Form1->ADOTable1->FieldByName("ID_S")->SetAsString("2");
    Form1->DBNavigator1->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return Form1->DBNavigator1->Focused(); }));
    Press(Qt::Key_Return);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(QueryOne(file_, "SELECT ID_S FROM Kontrol"), "2");
    EXPECT_EQ(BoxCount(ui::ScriptedDialogs::Kind::FileOpen), 1);

    Dialogs().CancelFile();
    Press(Qt::Key_Return);
    EXPECT_EQ(BoxCount(ui::ScriptedDialogs::Kind::FileOpen), 2);
}

// A radio button keeps no Enter either: with a row in editing, from the grid or from the record
// editor, Enter there stores the row, and «Подключиться к БД», whose first step closes the table
// and drops the row, is neither pressed nor framed as the button Enter would press. Browsing,
// Enter presses it as before.
TEST_F(LogEntryTest, EnterOnARadioButtonStoresARowInEditingElsePressesTheDefaultButton) {
    ConnectTo(Form1->RadioButton3);
    const int before = std::stoi(LogRows());

    QTest::mouseClick(Form1->DBNavigator1->Button(nbInsert), Qt::LeftButton);
    Type(QStringLiteral("3"));
    Press(Qt::Key_Return); // writes the cell
    ASSERT_EQ(Form1->ADOTable1->State(), dsInsert);
    Click(Form1->RadioButton3); // the checked table's: no handler runs, the button takes the focus
    ASSERT_TRUE(Form1->RadioButton3->Focused());
    EXPECT_EQ(Form1->EnterTarget(), nullptr);
    Press(Qt::Key_Return);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(BoxCount(ui::ScriptedDialogs::Kind::FileOpen), 1) << "only the connect's";
    EXPECT_EQ(std::stoi(LogRows()), before + 1);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Kontrol WHERE ID_S = 3"), "1");

    // A row begun in the record editor, and the main window brought back to the front, where the
    // clerk clicks the table's button again.
    Click(Form1->Button4);
    ASSERT_TRUE(WaitUntilActive(Form2));
    Click(Form2->Button3);
    Type(QStringLiteral("2"));
    Press(Qt::Key_Tab); // writes the box
    ASSERT_EQ(Form1->ADOTable1->State(), dsInsert);
    Form1->Widget()->activateWindow();
    ASSERT_TRUE(WaitUntilActive(Form1));
    Click(Form1->RadioButton3);
    ASSERT_TRUE(Form1->RadioButton3->Focused());
    Press(Qt::Key_Return);
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(std::stoi(LogRows()), before + 2);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Kontrol WHERE ID_S = 2"), "1");
    EXPECT_EQ(BoxCount(ui::ScriptedDialogs::Kind::FileOpen), 1);

    EXPECT_EQ(Form1->EnterTarget(), Form1->Button1);
    Dialogs().CancelFile();
    Press(Qt::Key_Return);
    EXPECT_EQ(BoxCount(ui::ScriptedDialogs::Kind::FileOpen), 2);
}

// The editor left bound to Guns makes the switch to Kontrol fail at its field error, with Kontrol
// open: the label names Kontrol, the report exports it, and choosing Kontrol again finishes the
// switch, with the editor's rows bound to Kontrol.
TEST_F(LogEntryTest, TheTableLabelNamesTheOpenTableAfterAFailedSwitch) {
    ConnectTo(Form1->RadioButton2);
    Click(Form1->Button4);
    ASSERT_TRUE(WaitUntilActive(Form2));
    Form2->Widget()->close();
    Form1->Widget()->activateWindow();
    ASSERT_TRUE(WaitUntilActive(Form1));

    Dialogs().Press(ui::MsgButton::OK);
    Click(Form1->RadioButton3);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages().back(), QStringLiteral("DBEdit2: Field 'Model_guns' not found."));
    EXPECT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(Form1->ADOTable1->TableName(), "Kontrol");
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Kontrol"));
    // The report reads the table the label names, before it asks for the workbook.
    Dialogs().CancelFile();
    Click(Form1->Button2);
    EXPECT_EQ(Form1->ADODataSet1->CommandText(), "SELECT * FROM Kontrol");
    EXPECT_NE(Form1->ADODataSet1->FindField("Date_take"), nullptr);

    // Chosen again: the editor's rows are bound to Kontrol, and nothing fails any more.
    Click(Form1->RadioButton3);
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(Form2->DBEdit2->DataField(), QStringLiteral("ID_G"));
    EXPECT_NE(Form2->DBEdit2->Field(), nullptr);
    EXPECT_EQ(Form2->Label2->Caption(), QStringLiteral("ID_G"));
    EXPECT_FALSE(Form2->Visible());
    Dialogs().AnswerFile(QString::fromStdString(file_));
    Click(Form1->Button1);
    EXPECT_EQ(Messages().size(), 1) << Messages().back().toStdString();
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Kontrol"));
}

// A switch that fails because the file lacks the table leaves no table open: the label keeps the
// last table that was; the next connect to a file that has it opens the checked table, and the
// label follows it.
TEST_F(LogEntryTest, TheTableLabelFollowsTheTableAConnectOpens) {
    const std::string noLog = folder_.Path("nolog.mdb");
    ExecSql(noLog, "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT);"
                   "CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT);");
    Connect(noLog);
    Click(Form1->RadioButton2);
    ASSERT_EQ(Form1->Label3->Caption(), QStringLiteral("Guns"));
    Dialogs().Press(ui::MsgButton::OK);
    Click(Form1->RadioButton3);
    EXPECT_FALSE(Form1->ADOTable1->Active());
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Guns"));

    Connect(file_);
    EXPECT_TRUE(Form1->ADOTable1->Active());
    EXPECT_EQ(Form1->Label3->Caption(), QStringLiteral("Kontrol"));
}

} // namespace

} // namespace arsenal::test
