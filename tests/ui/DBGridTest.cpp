// The data grid over real SQLite files: columns and rows, the shared current row, editing in
// place with the keys a clerk uses, and what each edit leaves in the file (read back through a
// second connection).

#include "tests/support/Fixtures.h"
#include "tests/ui/DataControlsFixture.h"

#include "ui/QtDialogs.h"
#include "ui/db/DBGridModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

using arsenal::test::QueryOne;
using arsenal::test::QueryRows;
using arsenal::ui::MsgButton;
using arsenal::ui::MsgIcon;

namespace {

// Gives one string to compare: the FIO of each row in ID_S order, each followed by a semicolon,
// such as "Иванов;Петрова;Сидоров;". The names come from the file, so an edit that is still
// pending in the dataset does not show here until it is posted.
std::string Names(const std::string& file) {
    std::string names;
    for (const auto& row : QueryRows(file, "SELECT FIO FROM Sotrudniki ORDER BY ID_S")) {
        names += row[0] + ";";
    }
    return names;
}

} // namespace

TEST_F(DataControlsTest, ShowsOneColumnPerFieldHeadedByItsNameInTheTitleFont) {
    Open(file_, "Sotrudniki");
    // The pointer is taken once and read again after another table is opened and after the close,
    // so the grid has to keep the same model object throughout.
    auto* model = grid_->Model();
    ASSERT_EQ(model->columnCount(), 5);
    const char* names[] = {"ID_S", "FIO", "Telefon", "Adress", "License"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(model->headerData(i, Qt::Horizontal).toString(), QString::fromLatin1(names[i]));
    }
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Иванов"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("ул. Садовая"));
    EXPECT_TRUE(grid_->View()->horizontalHeader()->font().bold());
    EXPECT_FALSE(grid_->View()->font().bold());
    EXPECT_TRUE(grid_->KeepsEnter());

    // Another table brings its own columns; closing empties the grid.
    Open(file_, "guns");
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("№_Identifick"));
    table_->Close();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
}

TEST_F(DataControlsTest, ModelStaysConsistentThroughEveryChangeOfTheDataset) {
    // Attached before Open, so the model's signals for opening are checked too. In Fatal mode the
    // first inconsistency ends the run, which is why the steps below need no expectations of their
    // own.
    QAbstractItemModelTester tester(grid_->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Open(file_, "Sotrudniki");
    table_->Next();
    table_->Insert();
    table_->FieldByName("FIO")->SetAsString("Новиков");
    table_->Post();
    table_->Append();
    table_->Cancel();
    table_->Edit();
    table_->FieldByName("Telefon")->SetAsString("999");
    table_->Cancel();
    table_->Last();
    table_->Delete();
    table_->Refresh();
    table_->Close();
    Open(file_, "Kontrol");
    EXPECT_EQ(grid_->Model()->rowCount(), 1);
}

// Grid rows count from 0 and RecNo from 1, so grid row 0 is record 1 and the Down key from there
// must give RecNo 2.
TEST_F(DataControlsTest, CurrentRowIsSharedWithTheDatasetBothWays) {
    Open(file_, "Sotrudniki");
    EXPECT_EQ(GridRow(), 0);
    table_->Next();
    EXPECT_EQ(GridRow(), 1);
    nav_->BtnClick(nbLast);
    EXPECT_EQ(GridRow(), 2);

    // A click in the grid moves the dataset.
    QTableView* view = grid_->View();
    // visualRect answers in viewport coordinates, so the click has to be sent to the viewport and
    // not to the view itself.
    const QRect cell = view->visualRect(grid_->Model()->index(0, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(table_->RecNo(), 1);
    FocusGrid(grid_);
    Press(Qt::Key_Down);
    EXPECT_EQ(table_->RecNo(), 2);
    EXPECT_EQ(table_->FieldByName("FIO")->AsString(), "Петрова");
}

// Typed text passes three stages, each checked apart: the open editor, the field of the dataset
// after Enter, and the file once the row is left. Names shows the old name until the third stage.
TEST_F(DataControlsTest, TypingEditsTheCellAndMovingToAnotherRowPostsIt) {
    Open(file_, "Sotrudniki");
    FocusGrid(grid_);
    Press(Qt::Key_Right); // FIO of the first row
    // No F2 is needed: the first typed letter opens the editor and puts the dataset into dsEdit.
    // The typing replaces the old text, so the field becomes "Орлов" and not "ИвановОрлов".
    Type(QStringLiteral("Орлов"));
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_TRUE(EditorOpen());
    Press(Qt::Key_Return);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(table_->State(), dsEdit) << "Enter writes the cell, not the row";
    EXPECT_EQ(table_->FieldByName("FIO")->AsString(), "Орлов");
    EXPECT_EQ(Names(file_), "Иванов;Петрова;Сидоров;");

    Press(Qt::Key_Down);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(table_->RecNo(), 2);
    EXPECT_EQ(Names(file_), "Орлов;Петрова;Сидоров;");

    // F2 opens the editor on the text; moving on with the editor open writes and posts.
    Press(Qt::Key_F2);
    EXPECT_TRUE(EditorOpen());
    // End drops the selection the editor opens with; without it the typed letters would replace
    // "Петрова" instead of following it.
    Press(Qt::Key_End);
    Type(QStringLiteral("-Лосева"));
    Press(Qt::Key_Up);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(table_->RecNo(), 1);
    EXPECT_EQ(Names(file_), "Орлов;Петрова-Лосева;Сидоров;");

    // A click on another row posts as well.
    Type(QStringLiteral("Попов"));
    QTableView* view = grid_->View();
    // Index (2, 1) is the FIO cell of the third record, so the click must both post "Попов" to the
    // first record and end at RecNo 3.
    const QRect cell = view->visualRect(grid_->Model()->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(table_->RecNo(), 3);
    EXPECT_EQ(Names(file_), "Попов;Петрова-Лосева;Сидоров;");
}

// Tab goes from cell to cell inside the grid; Ctrl+Tab and Ctrl+Shift+Tab leave it for the
// window's next and previous controls, so the keyboard reaches the rest of the window.
TEST_F(DataControlsTest, CtrlTabLeavesTheGridWhereTabMovesBetweenCells) {
    Open(file_, "Sotrudniki");
    QTableView* view = grid_->View();
    // The focus may sit on the view or on a child of it, such as an open editor, and both count as
    // inside. No focus at all counts as outside, so the loop below also checks for null.
    const auto inGrid = [view] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == view || view->isAncestorOf(focus));
    };
    FocusGrid(grid_);
    Press(Qt::Key_Tab);
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(view->currentIndex().column(), 1);
    // The first value is converted by hand because a braced list in a range loop needs one type: a
    // bare Qt::ControlModifier is an enumerator, while the combination beside it is a set of
    // flags.
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        // The pass before has moved the focus out of the grid, so it is put back for the second
        // key.
        FocusGrid(grid_);
        // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift, so the key changes along
        // with the modifier.
        Press(mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, mods);
        EXPECT_FALSE(inGrid()) << mods.toInt();
        EXPECT_NE(QApplication::focusWidget(), nullptr);
    }
}

// Tab has written FIO to the field while "555" is still in the Telefon editor. The first Escape
// therefore brings back "111" but leaves the row in dsEdit, and the second takes back the name as
// well.
TEST_F(DataControlsTest, EscapeCancelsTheCellThenTheRow) {
    Open(file_, "Sotrudniki");
    FocusGrid(grid_);
    Press(Qt::Key_Right);
    Type(QStringLiteral("Орлов"));
    Press(Qt::Key_Tab); // the cell is written, the next one is current
    EXPECT_EQ(table_->FieldByName("FIO")->AsString(), "Орлов");
    Type(QStringLiteral("555"));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(Cell(0, 2), QStringLiteral("111")) << "the first Escape drops only the cell";
    EXPECT_EQ(table_->State(), dsEdit);
    Press(Qt::Key_Escape);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Иванов"));
    // Leaving the row would post anything still pending, so the file is read after this move to
    // prove that the second Escape left nothing behind.
    Press(Qt::Key_Down);
    EXPECT_EQ(Names(file_), "Иванов;Петрова;Сидоров;");
    EXPECT_EQ(QueryOne(file_, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1"), "111");
}

// The new row takes the place of the current one: with the dataset on grid row 1, the empty row
// appears at 1 and "Петрова" moves to 2. The count stays 4 after leaving because the pending row
// has become a stored one.
TEST_F(DataControlsTest, InsertShowsTheNewRowInPlaceAndPostsItOnLeaving) {
    Open(file_, "Sotrudniki");
    table_->Next();
    FocusGrid(grid_);
    Press(Qt::Key_Insert);
    EXPECT_EQ(table_->State(), dsInsert);
    EXPECT_EQ(grid_->Model()->rowCount(), 4);
    EXPECT_EQ(GridRow(), 1);
    EXPECT_EQ(Cell(1, 1), QString());
    EXPECT_EQ(Cell(2, 1), QStringLiteral("Петрова"));
    // Moves from ID_S to FIO. The key is left empty, and the row is still accepted when it is
    // posted.
    Press(Qt::Key_Right);
    Type(QStringLiteral("Новиков"));
    Press(Qt::Key_Up);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(grid_->Model()->rowCount(), 4);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki WHERE FIO = 'Новиков'"), "1");
}

// A new row given up with Escape (or ✗) goes, and the row that was current before it is current
// again: the grid's and the dataset's, so that the next ✎ edits that row.
TEST_F(DataControlsTest, ANewRowCancelledLeavesTheRowThatWasCurrent) {
    Open(file_, "Sotrudniki");
    for (const bool withNavigator : {false, true}) {
        SCOPED_TRACE(withNavigator ? "+ and ✗" : "Insert and Escape");
        table_->First();
        table_->Next();
        FocusGrid(grid_);
        if (withNavigator) {
            nav_->BtnClick(nbInsert);
        } else {
            Press(Qt::Key_Insert);
        }
        ASSERT_EQ(table_->State(), dsInsert);
        Type(QStringLiteral("5"));
        Press(Qt::Key_Escape); // the cell
        if (withNavigator) {
            nav_->BtnClick(nbCancel);
        } else {
            Press(Qt::Key_Escape); // the row
        }
        ASSERT_EQ(table_->State(), dsBrowse);
        EXPECT_EQ(table_->RecNo(), 2);
        EXPECT_EQ(table_->FieldByName("FIO")->AsString(), "Петрова");
        EXPECT_EQ(GridRow(), 1);
    }
}

TEST_F(DataControlsTest, DownOnTheLastRowAppendsAndAnUntouchedNewRowIsAbandoned) {
    Open(file_, "Sotrudniki");
    table_->Last();
    FocusGrid(grid_);
    Press(Qt::Key_Down);
    EXPECT_EQ(table_->State(), dsInsert);
    EXPECT_EQ(grid_->Model()->rowCount(), 4);
    EXPECT_EQ(GridRow(), 3);
    Press(Qt::Key_Down); // nothing typed: no second new row
    EXPECT_EQ(grid_->Model()->rowCount(), 4);
    // Leaving the untouched row drops it without a post: the count falls from 4 to 3 and the
    // current row is the last stored one, grid row 2.
    Press(Qt::Key_Up);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(grid_->Model()->rowCount(), 3);
    EXPECT_EQ(GridRow(), 2);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki"), "3");

    // Typed into, the appended row is stored by the next Down, which starts another.
    Press(Qt::Key_Down);
    Press(Qt::Key_Right);
    Type(QStringLiteral("Зайцев"));
    Press(Qt::Key_Down);
    EXPECT_EQ(table_->State(), dsInsert);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki WHERE FIO = 'Зайцев'"), "1");
    // One Escape is enough, as no editor is open in the second new row. The 4 rows left are the
    // three from the start and "Зайцев".
    Press(Qt::Key_Escape);
    EXPECT_EQ(grid_->Model()->rowCount(), 4);
}

TEST_F(DataControlsTest, CtrlDeleteAsksAndDeletesOnlyOnOk) {
    const struct {
        MsgButton answer;
        const char* namesAfter;
    } cases[] = {
        {MsgButton::Cancel, "Иванов;Петрова;Сидоров;"},
        {MsgButton::OK, "Иванов;Сидоров;"},
    };
    for (const auto& c : cases) {
        // Each answer gets a file of its own, so the row deleted in one case cannot be missing in
        // the other. file_ itself is changed because Open and Names below read it.
        file_ = arsenal::test::MakeRegister(folder_, c.answer == MsgButton::OK ? "ok.mdb" : "cancel.mdb",
                                            arsenal::test::RegisterRows::Windows);
        Open(file_, "Sotrudniki");
        table_->Next();
        FocusGrid(grid_);
        // Emptied so that the count of exactly one box, and the box read with back(), belong to
        // this key press.
        TestDialogs().ClearRecord();
        // The answer is given before the key, since the box is asked and answered while the key
        // press is being handled.
        TestDialogs().Press(c.answer);
        Press(Qt::Key_Delete, Qt::ControlModifier);
        // Must stop the test on failure, because back() on an empty record is undefined.
        ASSERT_EQ(TestDialogs().Record().size(), 1u);
        const auto& box = TestDialogs().Record().back();
        EXPECT_EQ(box.text, QStringLiteral("Delete record?"));
        EXPECT_EQ(box.icon, MsgIcon::Confirmation);
        EXPECT_EQ(box.buttons, (std::vector<MsgButton>{MsgButton::OK, MsgButton::Cancel}));
        EXPECT_EQ(Names(file_), c.namesAfter);
        EXPECT_EQ(grid_->Model()->rowCount(), c.answer == MsgButton::OK ? 2 : 3);
    }
}

TEST_F(DataControlsTest, RefusedTextOrPostIsShownAndTheRowStaysInEditing) {
    Open(file_, "Sotrudniki");
    FocusGrid(grid_);
    // Not a number for the integer key: the editor stays open with the text.
    Type(QStringLiteral("abc"));
    // Announced before Enter, because the error box comes up inside that key press.
    ExpectError();
    Press(Qt::Key_Return);
    EXPECT_EQ(TestDialogs().Record().back().icon, MsgIcon::Error);
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("ID_S"))) << LastMessage().toStdString();
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(table_->State(), dsEdit);
    // The first Escape closes the editor with the refused text, the second cancels the row's
    // editing.
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    EXPECT_EQ(table_->State(), dsBrowse);

    // A new row without the required name: the engine refuses it when it is posted.
    Press(Qt::Key_Insert);
    // Two steps right go from ID_S past FIO to Telefon, so the name stays empty while the row has
    // been typed into and will be posted rather than abandoned.
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    Type(QStringLiteral("777"));
    ExpectError();
    Press(Qt::Key_Down);
    EXPECT_EQ(TestDialogs().Record().back().icon, MsgIcon::Error);
    // Down asked for another row, but the refused post keeps the dataset in dsInsert and the grid
    // on row 0, where the new row stands.
    EXPECT_EQ(table_->State(), dsInsert);
    EXPECT_EQ(GridRow(), 0);
    EXPECT_EQ(grid_->View()->selectionModel()->selectedIndexes(), QModelIndexList{grid_->View()->currentIndex()})
        << "the row that was not left is the one marked";
    EXPECT_EQ(Cell(0, 2), QStringLiteral("777"));
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki"), "3");
    // A single Escape removes the row: "777" was already written to its field before the post was
    // refused, so no editor is left to close first.
    Press(Qt::Key_Escape);
    EXPECT_EQ(grid_->Model()->rowCount(), 3);
}

// The real error box takes the focus from the cell's editor while the refused text is told; the
// editor stays open with the text once the box is answered, by Enter or by a click.
TEST_F(DataControlsTest, RefusedTextWithTheRealErrorBoxKeepsTheEditorOpen) {
    Open(file_, "Sotrudniki");
    arsenal::ui::QtDialogs real;
    // The scripted dialogs are kept to be put back at the end, because the real ones live no
    // longer than this test.
    arsenal::ui::Dialogs* scripted = arsenal::ui::SetDialogs(&real);
    struct Case {
        const char* answer;
        std::function<void(QWidget*)> press;
    };
    const Case cases[] = {
        {"Enter", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"a click on OK",
         [](QWidget* box) {
             // Clicks the first button found and returns at once: the click answers the box, so
             // its other children are not touched afterwards.
             for (auto* button : box->findChildren<QAbstractButton*>()) {
                 QTest::mouseClick(button, Qt::LeftButton);
                 return;
             }
         }},
    };
    for (const Case& c : cases) {
        FocusGrid(grid_);
        Type(QStringLiteral("abc"));
        ASSERT_TRUE(EditorOpen()) << c.answer;
        // The box is answered from inside its own loop, whenever the editor's write shows it.
        QString told;
        // The key press below does not return until the modal box is answered, so the answer has
        // to come from a timer that runs in the box's own event loop.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // Until the box is up there is no modal widget and the tick does nothing; the timer
            // tries again after 10 ms.
            if (QWidget* box = QApplication::activeModalWidget()) {
                // Stopped before the box is pressed, so that a later tick cannot answer a second
                // time.
                answer.stop();
                // Qt gives the text label of its message box this object name. The text is read
                // before the press, while the box still exists; without a label it stays empty and
                // the check on "ID_S" fails.
                auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                told = label ? label->text() : QString();
                c.press(box);
            }
        });
        answer.start(10);
        Press(Qt::Key_Return);
        QTest::qWait(100);
        QApplication::processEvents();
        EXPECT_TRUE(told.contains(QStringLiteral("ID_S"))) << c.answer << ": " << told.toStdString();
        // The window system gives the window back its focus once the box is gone.
        grid_->View()->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid_->View()->window()));
        ASSERT_TRUE(EditorOpen()) << c.answer;
        EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), QStringLiteral("abc")) << c.answer;
        EXPECT_EQ(table_->State(), dsEdit) << c.answer;
        Press(Qt::Key_Escape);
        Press(Qt::Key_Escape);
        EXPECT_EQ(table_->State(), dsBrowse) << c.answer;
    }
    arsenal::ui::SetDialogs(scripted);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki WHERE ID_S = 'abc'"), "0");
}

// Another program deleted a row meanwhile, so the post brings a new count of rows: the clerk's
// cell stays in its column, where the next key goes.
TEST_F(DataControlsTest, APostAfterAnotherProgramsDeleteKeepsTheCurrentColumn) {
    Open(file_, "Sotrudniki");
    FocusGrid(grid_);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    ASSERT_EQ(grid_->View()->currentIndex().column(), 2);
    // The dataset has already counted three rows when the third one goes, so it learns of the loss
    // no sooner than its own post.
    arsenal::test::Connection(file_).Exec("DELETE FROM Sotrudniki WHERE ID_S = 3");
    Type(QStringLiteral("111-11-11"));
    Press(Qt::Key_Return);
    // Down posts the first row and then moves on, so the new count of rows arrives in the middle
    // of the move. The column must still be 2 afterwards.
    Press(Qt::Key_Down);
    EXPECT_EQ(QueryOne(file_, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1"), "111-11-11");
    EXPECT_EQ(table_->RecNo(), 2);
    EXPECT_EQ(grid_->View()->currentIndex().column(), 2);
}

TEST_F(DataControlsTest, AccessFileIsBrowsedAndNothingIsEdited) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    const std::string access = arsenal::test::CopyFixture(folder_, "DateTestDatabase.mdb");
    // The bytes of the copy before it is opened, compared again after the close, so a write made
    // while opening or closing would show too.
    const std::string before = arsenal::test::ReadBytes(access);
    Open(access, "DateTest");
    ASSERT_GT(grid_->Model()->rowCount(), 1);
    EXPECT_EQ(grid_->Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("IDCol"));
    FocusGrid(grid_);
    Press(Qt::Key_Down);
    EXPECT_EQ(table_->RecNo(), 2);
    // From here the four ways to start a change are tried in turn: typing, F2, Insert and
    // Ctrl+Delete. None may open an editor, leave dsBrowse or bring up a box, not even the
    // question before a delete.
    Type(QStringLiteral("1"));
    Press(Qt::Key_F2);
    Press(Qt::Key_Insert);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_TRUE(TestDialogs().Record().empty());
    for (TNavigateBtn b : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel}) {
        EXPECT_FALSE(nav_->ButtonEnabled(b)) << b;
    }
    table_->Close();
    EXPECT_EQ(arsenal::test::ReadBytes(access), before);
}

TEST_F(DataControlsTest, MillionRowsReachTheVeryLastRowAndBack) {
    const int rows = 1000000;
    const std::string file = arsenal::test::MakeLongKontrol(folder_, rows);
    Open(file, "Kontrol");
    QTableView* view = grid_->View();
    ASSERT_EQ(grid_->Model()->rowCount(), rows);
    FocusGrid(grid_);
    Press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(table_->RecNo(), rows);
    EXPECT_EQ(GridRow(), rows - 1);
    QApplication::processEvents();
    const QModelIndex last = grid_->Model()->index(rows - 1, 0);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(last))) << "the last row is on screen";
    // Goes from row to rectangle and back to row, so drawing and hit testing must agree on row
    // 999999 at the far end.
    EXPECT_EQ(view->indexAt(view->visualRect(last).center()).row(), rows - 1);
    EXPECT_EQ(last.data().toString(), QStringLiteral("1000000"));
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());

    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(table_->RecNo(), 1);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    // A jump into the middle by the scroll bar shows those rows.
    view->verticalScrollBar()->setValue(rows / 2);
    QApplication::processEvents();
    // A point just inside the first cell on screen. The scroll bar counts in rows, so the value
    // 500000 puts row 500000 at the top, and its ID_S is 500001 because the records count from 1.
    const QModelIndex top = view->indexAt(QPoint(5, 2));
    EXPECT_EQ(top.row(), rows / 2);
    EXPECT_EQ(top.data().toString(), QString::number(rows / 2 + 1));
}

TEST_F(DataControlsTest, HiddenGridTakesUpTheSharedRowsWhenShown) {
    // A second window on the same data source, hidden, as the other windows start.
    TTestForm other;
    other.SetBounds(60, 60, 400, 240);
    auto* grid = new TDBGrid(&other);
    grid->SetName("Other");
    grid->SetParent(&other);
    grid->SetBounds(4, 4, 380, 200);
    grid->SetDataSource(source_);
    Open(file_, "Sotrudniki");
    table_->Last();
    // A hidden grid takes no rows, although the table is open and has moved to its last record.
    EXPECT_EQ(grid->Model()->rowCount(), 0);

    other.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.Widget()));
    EXPECT_EQ(grid->Model()->rowCount(), 3);
    // The move to the last record was made while this grid was hidden, so it has to read the
    // position on being shown and not wait for the next change.
    EXPECT_EQ(grid->View()->currentIndex().row(), 2);
    EXPECT_EQ(grid->Model()->index(2, 1).data().toString(), QStringLiteral("Сидоров"));

    // Both grids follow every change while shown.
    table_->First();
    EXPECT_EQ(grid->View()->currentIndex().row(), 0);
    EXPECT_EQ(GridRow(), 0);
    table_->Insert();
    // The row being inserted counts in both grids before it is posted: three stored rows and one
    // pending.
    EXPECT_EQ(grid->Model()->rowCount(), 4);
    EXPECT_EQ(grid_->Model()->rowCount(), 4);
    table_->Cancel();

    // Another table is opened while the grid is hidden, so showing it must bring new columns as
    // well as new rows.
    other.Hide();
    Open(file_, "guns");
    other.Show();
    EXPECT_EQ(grid->Model()->columnCount(), 4);
    EXPECT_EQ(grid->Model()->index(0, 1).data().toString(), QStringLiteral("ИЖ-71"));
}

namespace {

// The dark pixels of one row's indicator section, as a string of '#' and '.'.
QString IndicatorInk(QHeaderView* header, int row) {
    const QImage image = header->grab().toImage();
    const int top = header->sectionViewportPosition(row);
    QString ink;
    for (int y = top; y < top + header->sectionSize(row); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += qGray(image.pixel(x, y)) < 100 ? QLatin1Char('#') : QLatin1Char('.');
        }
    }
    return ink;
}

} // namespace

// All three pictures are taken of row 1: Next makes it current, and Insert puts the new row in
// that same place. Differences between the strings thus come from the state and not from the
// position.
TEST_F(DataControlsTest, IndicatorMarksTheCurrentRowAndWhetherItIsEditedOrInserted) {
    Open(file_, "Sotrudniki");
    table_->Next();
    QHeaderView* header = grid_->View()->verticalHeader();
    const QString browse = IndicatorInk(header, 1);
    table_->Edit();
    const QString edit = IndicatorInk(header, 1);
    table_->Cancel();
    table_->Insert();
    const QString insert = IndicatorInk(header, 1);
    for (const QString* mark : {&browse, &edit, &insert}) {
        EXPECT_TRUE(mark->contains(QLatin1Char('#')));
    }
    EXPECT_NE(browse, edit);
    EXPECT_NE(browse, insert);
    EXPECT_NE(edit, insert);
    // Checked while the insert is still pending: the rows above and below the current one carry no
    // mark.
    EXPECT_FALSE(IndicatorInk(header, 0).contains(QLatin1Char('#')));
    EXPECT_FALSE(IndicatorInk(header, 2).contains(QLatin1Char('#')));
    table_->Cancel();
}

TEST_F(DataControlsTest, CellEditorNeverCutsAStoredTextLongerThanTheFieldAndWritesNothingUnchanged) {
    // Other tools store texts longer than the declared size (SQLite does not enforce TEXT(50)).
    const std::string stored(80, 'A');
    // Kept as a statement because it runs again at the end of each pass, giving the next case the
    // same 80 letters to start from.
    const std::string store = "UPDATE Sotrudniki SET FIO = '" + stored + "' WHERE ID_S = 1";
    arsenal::test::ExecSql(file_, store);
    const struct {
        const char* what;
        std::vector<Qt::Key> keys; // pressed in the open editor, which opens with its text selected
        QString typed;
        bool refused;      // a changed text longer than the size is refused, as the record editor does
        std::string after; // FIO of the first row in the file afterwards
    } cases[] = {
        {"opened and left with Enter", {}, QString(), false, stored},
        {"its last letter replaced", {Qt::Key_End, Qt::Key_Backspace}, QStringLiteral("B"), true, stored},
        {"replaced by a short name", {}, QStringLiteral("Орлов"), false, "Орлов"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(file_, "Sotrudniki");
        // Read after Open, so that only what the editing does to the file is compared.
        const std::string before = arsenal::test::ReadBytes(file_);
        FocusGrid(grid_);
        Press(Qt::Key_Right);
        Press(Qt::Key_F2);
        ASSERT_TRUE(EditorOpen());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_EQ(editor->text().toStdString(), stored) << "the editor shows the whole text";
        for (Qt::Key key : c.keys) {
            Press(key);
        }
        // In the refused case End and Backspace leave 79 letters and "B" makes 80 again: a changed
        // text, still longer than 50. In the first case nothing is typed and the text stays as
        // stored.
        Type(c.typed);
        if (c.refused) {
            ExpectError();
        }
        Press(Qt::Key_Return);
        if (c.refused) {
            EXPECT_TRUE(LastMessage().contains(QStringLiteral("FIO"))) << LastMessage().toStdString();
            EXPECT_TRUE(EditorOpen());
            // Closes the editor and then cancels the row, so the Down that follows has nothing to
            // post.
            Press(Qt::Key_Escape);
            Press(Qt::Key_Escape);
        }
        // Leaving the row posts what Enter wrote to the field, so the short name reaches the file
        // here.
        Press(Qt::Key_Down);
        EXPECT_EQ(table_->State(), dsBrowse);
        EXPECT_EQ(QueryOne(file_, "SELECT FIO FROM Sotrudniki WHERE ID_S = 1"), c.after);
        if (c.after == stored) {
            table_->Close();
            // Compared inside EXPECT_TRUE, so a failure does not print the bytes of two database
            // files.
            EXPECT_TRUE(arsenal::test::ReadBytes(file_) == before) << "nothing was written";
        }
        arsenal::test::ExecSql(file_, store);
    }

    // A text within the size still takes no more characters than the size.
    Open(file_, "Sotrudniki");
    FocusGrid(grid_);
    Press(Qt::Key_Down);
    Press(Qt::Key_Right);
    // Of the 60 letters typed the last 10 are not taken, so 50 are stored and no error is
    // expected, unlike the longer stored text above.
    Type(QString(60, QLatin1Char('Z')));
    Press(Qt::Key_Return);
    Press(Qt::Key_Up);
    EXPECT_EQ(QueryOne(file_, "SELECT FIO FROM Sotrudniki WHERE ID_S = 2"), std::string(50, 'Z'));
}

TEST_F(DataControlsTest, GridShowsTheFocusWithRowsAndWithout) {
    // The order matters: the pass with rows opens the table that the second pass closes.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "rows" : "closed");
        if (open) {
            Open(file_, "Sotrudniki");
        } else {
            table_->Close();
        }
        nav_->SetFocus();
        // The picture without the focus, which the navigator holds. It is taken anew in each pass,
        // so it differs from the next picture by the focus and not by the rows.
        const QImage away = grid_->Widget()->grab().toImage();
        FocusGrid(grid_);
        EXPECT_NE(grid_->Widget()->grab().toImage(), away);
    }
}
