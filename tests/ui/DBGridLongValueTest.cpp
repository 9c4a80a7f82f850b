// A value of a million characters in the grid: the cell shows its start, the cell editor does
// not take it, and the value stays whole in the file when its row is edited.

#include "tests/ui/DataControlsFixture.h"

#include "ui/db/DBGridModel.h"
#include "ui/db/LongText.h"

#include <QApplication>
#include <QTableView>

using arsenal::test::QueryOne;

TEST_F(DataControlsTest, MillionCharacterValueIsShownByItsStartAndKeptWhole) {
    const int chars = 1000000;
    arsenal::test::ExecSql(file_, "UPDATE Sotrudniki SET Adress = replace(hex(zeroblob(" + std::to_string(chars / 2) +
                                      ")), '00', 'ул') WHERE ID_S = 1");
    Open(file_, "Sotrudniki");
    // What the cell is given to draw is bounded, whatever the value's length; editing gets it all.
    const QString shown = Cell(0, 3);
    EXPECT_LE(shown.size(), arsenal::ui::DBGridModel::kShownChars);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("улул")));
    EXPECT_EQ(grid_->Model()->index(0, 3).data(Qt::EditRole).toString().size(), chars);
    grid_->View()->viewport()->repaint();

    // The cell editor does not open on it, and says why.
    FocusGrid(grid_);
    for (int i = 0; i < 3; ++i) {
        Press(Qt::Key_Right);
    }
    ASSERT_EQ(grid_->View()->currentIndex().column(), 3);
    ExpectError();
    Press(Qt::Key_F2);
    EXPECT_FALSE(EditorOpen());
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("\"Adress\""))) << LastMessage().toStdString();
    EXPECT_EQ(table_->State(), dsBrowse);

    // Another field of the row edited in the grid and stored: the long value stays whole.
    Press(Qt::Key_Left);
    Type(QStringLiteral("555"));
    Press(Qt::Key_Return);
    Press(Qt::Key_Down);
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(QueryOne(file_, "SELECT Telefon FROM Sotrudniki WHERE ID_S = 1"), "555");
    EXPECT_EQ(QueryOne(file_, "SELECT length(Adress) FROM Sotrudniki WHERE ID_S = 1"), std::to_string(chars));
}
