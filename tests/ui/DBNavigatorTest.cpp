// The navigator bar: which buttons each state of the dataset enables, what the buttons do to the
// rows of a real file, and the question before a delete.

#include "tests/support/Fixtures.h"
#include "tests/ui/DataControlsFixture.h"

#include "ui/db/DBGridModel.h"

#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using arsenal::test::QueryOne;
using arsenal::ui::MsgButton;

namespace {

// Enabled buttons as a string in the bar's order: F P N L I D E S C R, '-' for a disabled one.
std::string Enabled(const TDBNavigator& nav) {
    // The letters stand in the order of TNavigateBtn's values, one for each of the
    // kNavigateButtonCount buttons, so a button added or moved there needs the same change here.
    const char letters[] = "FPNLIDESCR";
    std::string result;
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        const bool on = nav.ButtonEnabled(static_cast<TNavigateBtn>(i));
        // The bar's own answer must match the state of the widget the user sees, so each call of
        // this helper checks that too.
        EXPECT_EQ(on, nav.Button(static_cast<TNavigateBtn>(i))->isEnabled()) << "button " << i;
        result += on ? letters[i] : '-';
    }
    return result;
}

} // namespace

TEST_F(DataControlsTest, NavigatorEnablesButtonsByTheStateOfTheDataset) {
    const std::string empty = folder_.Path("empty.mdb");
    arsenal::test::ExecSql(empty, "CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50));");

    // Each `reach` brings the table to its state from a fresh Open, whatever the case before left.
    // The register has three rows, so one Next lands between the ends and all four moves are
    // enabled. Inserting at the top gives "--NLID-SCR": no way back, E off while the row is being
    // edited, S and C on.
    const struct {
        const char* state;
        std::function<void()> reach;
        const char* enabled;
    } cases[] = {
        {"closed", [&] { table_->Close(); }, "----------"},
        {"first row", [&] { Open(file_, "Sotrudniki"); }, "--NLIDE--R"},
        {"middle row", [&] { Open(file_, "Sotrudniki"), table_->Next(); }, "FPNLIDE--R"},
        {"last row", [&] { Open(file_, "Sotrudniki"), table_->Last(); }, "FP--IDE--R"},
        {"editing", [&] { Open(file_, "Sotrudniki"), table_->Next(), table_->Edit(); }, "FPNLID-SCR"},
        {"inserting at the top", [&] { Open(file_, "Sotrudniki"), table_->Insert(); }, "--NLID-SCR"},
        {"appending", [&] { Open(file_, "Sotrudniki"), table_->Append(); }, "FP--ID-SCR"},
        {"no rows", [&] { Open(empty, "Sotrudniki"); }, "----I-E--R"},
    };
    for (const auto& c : cases) {
        // The editing, inserting and appending cases leave a change that was not posted; it is
        // dropped before the next case closes the table. In the first pass the table is not open
        // yet.
        if (table_->Active()) {
            table_->Cancel();
        }
        c.reach();
        EXPECT_EQ(Enabled(*nav_), c.enabled) << c.state;
    }
    table_->Close();
}

TEST_F(DataControlsTest, NavigatorOffersOnlyMovesOnAnAccessFile) {
    ARSENAL_REQUIRE_FIXTURE("DateTestDatabase.mdb");
    Open(arsenal::test::CopyFixture(folder_, "DateTestDatabase.mdb"), "DateTest");
    // Off the first row F and P are enabled as well, so the dashes that remain come from the file
    // and not from the position.
    table_->Next();
    EXPECT_EQ(Enabled(*nav_), "FPNL-----R");
    table_->Close();
}

TEST_F(DataControlsTest, NavigatorButtonsMoveEditPostCancelAndRefresh) {
    Open(file_, "Sotrudniki");
    nav_->BtnClick(nbLast);
    EXPECT_EQ(table_->RecNo(), 3);
    nav_->BtnClick(nbPrior);
    EXPECT_EQ(table_->RecNo(), 2);
    nav_->BtnClick(nbFirst);
    EXPECT_EQ(table_->RecNo(), 1);
    nav_->BtnClick(nbPrior); // disabled on the first row: nothing happens
    // RecNo 2 after this click also proves that the disabled Prior did nothing: the move starts
    // from row 1.
    nav_->BtnClick(nbNext);
    EXPECT_EQ(table_->RecNo(), 2);

    // A real click on the edit button, then a change posted with the post button.
    QTest::mouseClick(nav_->Button(nbEdit), Qt::LeftButton);
    EXPECT_EQ(table_->State(), dsEdit);
    table_->FieldByName("Telefon")->SetAsString("900");
    nav_->BtnClick(nbPost);
    // The value is read from the file and not through table_, so it is there only if the post
    // wrote it.
    EXPECT_EQ(QueryOne(file_, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 2"), "900");

    nav_->BtnClick(nbInsert);
    table_->FieldByName("FIO")->SetAsString("Попов");
    nav_->BtnClick(nbCancel);
    EXPECT_EQ(table_->State(), dsBrowse);
    // Still the three rows of the start: a cancelled insert leaves nothing in the file.
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki"), "3");

    nav_->BtnClick(nbInsert);
    table_->FieldByName("FIO")->SetAsString("Попов");
    nav_->BtnClick(nbPost);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki WHERE FIO = 'Попов'"), "1");

    // Refresh shows a row written by another connection.
    arsenal::test::ExecSql(file_, "INSERT INTO Sotrudniki (ID_S, FIO) VALUES (50, 'Егоров')");
    nav_->BtnClick(nbRefresh);
    // Three rows at the start, one posted above and one from the other connection make 5; the
    // grid's model has to follow the dataset.
    EXPECT_EQ(table_->RecordCount(), 5);
    EXPECT_EQ(grid_->Model()->rowCount(), 5);
    EXPECT_TRUE(TestDialogs().Record().empty());
}

TEST_F(DataControlsTest, NavigatorDeleteAsksFirstAndPostRefusalIsShown) {
    Open(file_, "Sotrudniki");
    // The answer is queued before the click, because the question is shown and answered while
    // BtnClick runs.
    TestDialogs().Press(MsgButton::Cancel);
    nav_->BtnClick(nbDelete);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM Sotrudniki"), "3");
    ASSERT_EQ(TestDialogs().Record().size(), 1u);
    EXPECT_EQ(TestDialogs().Record()[0].text, QStringLiteral("Delete record?"));
    EXPECT_EQ(TestDialogs().Record()[0].caption, QStringLiteral("Удаление"));

    TestDialogs().Press(MsgButton::OK);
    nav_->BtnClick(nbDelete);
    // Row 1 is gone from the file, and the table now stands on the row that followed it, ID_S 2.
    EXPECT_EQ(QueryOne(file_, "SELECT group_concat(ID_S) FROM Sotrudniki"), "2,3");
    EXPECT_EQ(table_->FieldByName("FIO")->AsString(), "Петрова");

    // A row the engine refuses: the error is shown and the row stays in editing.
    nav_->BtnClick(nbInsert);
    table_->FieldByName("Telefon")->SetAsString("1");
    ExpectError();
    nav_->BtnClick(nbPost);
    EXPECT_EQ(TestDialogs().Record().back().icon, arsenal::ui::MsgIcon::Error);
    EXPECT_EQ(table_->State(), dsInsert);
    // Post stays enabled after the refusal, so the user can correct the row and try again.
    EXPECT_TRUE(nav_->ButtonEnabled(nbPost));
    nav_->BtnClick(nbCancel);
}

TEST_F(DataControlsTest, NavigatorGlyphsAreDrawnAndFlatIsApplied) {
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        const QImage glyph = nav_->Button(static_cast<TNavigateBtn>(i))->icon().pixmap(16, 16).toImage();
        // One pixel more than half opaque is enough. An icon that gives no pixmap has a 0 x 0
        // image, so the loops do not run and the check fails.
        bool inked = false;
        for (int y = 0; y < glyph.height() && !inked; ++y) {
            for (int x = 0; x < glyph.width() && !inked; ++x) {
                inked = qAlpha(glyph.pixel(x, y)) > 128;
            }
        }
        EXPECT_TRUE(inked) << "button " << i;
    }
    EXPECT_FALSE(nav_->Button(nbFirst)->autoRaise());
    nav_->SetFlat(true);
    EXPECT_TRUE(nav_->Button(nbRefresh)->autoRaise());
    // The bar does not claim Enter, which leaves that key to the window's default button.
    EXPECT_FALSE(nav_->KeepsEnter());
}

TEST_F(DataControlsTest, NavigatorShowsTheFocusOnOneButtonThatArrowsMoveAndSpacePresses) {
    Open(file_, "Sotrudniki");
    const auto picture = [&](TNavigateBtn b) { return nav_->Button(b)->grab().toImage(); };
    const QImage firstAway = picture(nbFirst);
    const QImage nextAway = picture(nbNext);
    nav_->SetFocus();
    ASSERT_TRUE(nav_->Focused());
    EXPECT_EQ(nav_->FocusedButton(), nbFirst);
    EXPECT_NE(picture(nbFirst), firstAway); // shown even on a disabled button
    EXPECT_EQ(picture(nbNext), nextAway);

    Press(Qt::Key_Left); // nothing before the first
    EXPECT_EQ(nav_->FocusedButton(), nbFirst);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    EXPECT_EQ(nav_->FocusedButton(), nbNext);
    EXPECT_EQ(picture(nbFirst), firstAway);
    EXPECT_NE(picture(nbNext), nextAway);
    Press(Qt::Key_Space);
    EXPECT_EQ(table_->RecNo(), 2);

    // A click leaves the focus where it was; the bar's frame goes to the button clicked, for when
    // Tab brings the focus back to the bar.
    FocusGrid(grid_);
    QTest::mouseClick(nav_->Button(nbLast), Qt::LeftButton);
    EXPECT_TRUE(grid_->View()->hasFocus());
    EXPECT_FALSE(nav_->Focused());
    EXPECT_EQ(nav_->FocusedButton(), nbLast);
    EXPECT_EQ(table_->RecNo(), 3);
    table_->Close();
}

// + and ✎ put the focus on the row's first cell that takes typing, wherever it was in the grid;
// the grid's own row moves follow the dataset as usual.
TEST_F(DataControlsTest, NavigatorInsertAndEditPutTheFocusOnTheRowsFirstCell) {
    Open(file_, "Sotrudniki");
    nav_->SetFocus();
    ASSERT_TRUE(nav_->Focused());
    QTest::mouseClick(nav_->Button(nbNext), Qt::LeftButton);
    EXPECT_TRUE(nav_->Focused()) << "a move leaves the focus where it was";

    QTest::mouseClick(nav_->Button(nbInsert), Qt::LeftButton);
    ASSERT_EQ(table_->State(), dsInsert);
    EXPECT_TRUE(grid_->View()->hasFocus());
    EXPECT_EQ(grid_->View()->currentIndex(), grid_->Model()->index(1, 0));
    Type(QStringLiteral("9"));
    EXPECT_TRUE(EditorOpen());
    Press(Qt::Key_Escape);
    Press(Qt::Key_Escape);
    ASSERT_EQ(table_->State(), dsBrowse);

    Press(Qt::Key_Up);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    const int row = GridRow();
    ASSERT_EQ(grid_->View()->currentIndex().column(), 2);
    QTest::mouseClick(nav_->Button(nbEdit), Qt::LeftButton);
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_EQ(grid_->View()->currentIndex(), grid_->Model()->index(row, 0));
    table_->Cancel();
    table_->Close();
}
