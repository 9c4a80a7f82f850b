// Rows the grid cannot read once the table is open: a damaged page of the file, another program
// holding the file. The failure is shown once, after the paint that met it, the rows show that
// they were not read, and the grid reads them again when asked to.

#include "tests/ui/DataControlsFixture.h"

#include "ui/db/DBGridModel.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <cstdint>
#include <utility>

using arsenal::test::QueryRows;

namespace {

const QString kUnread = QStringLiteral("не прочитано");

// Kontrol of `rows` rows whose ID_S runs 1..rows, with an index on ID_S: the row count comes from
// the index, so the table opens whatever its own pages hold.
std::string MakeIndexedKontrol(const arsenal::test::TempDir& folder, int rows) {
    const std::string file = arsenal::test::MakeLongKontrol(folder, rows, "indexed.mdb");
    arsenal::test::ExecSql(file, "CREATE INDEX Kontrol_ID_S ON Kontrol (ID_S)");
    return file;
}

// The table's leaf page that holds the row at position `row` (from 0): its number and the
// positions of its first row and of the row after its last.
struct LeafPage {
    int number = 0;
    int first = 0;
    int end = 0;
};

LeafPage LeafHolding(const std::string& file, int row) {
    int first = 0;
    for (const auto& leaf : QueryRows(file, "SELECT pageno, ncell FROM dbstat WHERE name = 'Kontrol' AND "
                                            "pagetype = 'leaf' ORDER BY path")) {
        const int cells = std::stoi(leaf[1]);
        if (row < first + cells) {
            return {std::stoi(leaf[0]), first, first + cells};
        }
        first += cells;
    }
    return {};
}

// Overwrites one page of the file and counts the change in the file's header, as a writer does,
// so that a connection that has the page in its cache reads it again.
void ReplacePage(const std::string& file, int number, const std::string& content) {
    std::string bytes = arsenal::test::ReadBytes(file);
    constexpr size_t kPageSize = 4096;
    bytes.replace((number - 1) * kPageSize, kPageSize, content);
    std::uint32_t counter = 0;
    for (int i = 24; i < 28; ++i) {
        counter = counter << 8 | static_cast<unsigned char>(bytes[i]);
    }
    ++counter;
    for (int i = 27; i >= 24; --i, counter >>= 8) {
        bytes[i] = static_cast<char>(counter & 0xFF);
    }
    arsenal::test::WriteBytes(file, bytes);
}

} // namespace

class UnreadableRowsTest : public DataControlsTest {
protected:
    QTableView* View() const { return grid_->View(); }
    // Paints the grid now, as the window system asks it to, without running the event loop.
    void Paint() { View()->viewport()->repaint(); }
    size_t Boxes() const { return TestDialogs().Record().size(); }
    // Runs the event loop until `count` boxes have been shown; false after a while.
    bool WaitForBoxes(size_t count) {
        return QTest::qWaitFor([&] { return Boxes() >= count; }, 5000) && Boxes() == count;
    }
};

TEST_F(UnreadableRowsTest, DamagedPageIsReportedOnceAfterThePaintAndReadAgainOnRefresh) {
    const int rows = 3000;
    const std::string file = MakeIndexedKontrol(folder_, rows);
    const LeafPage damaged = LeafHolding(file, rows / 2);
    ASSERT_GT(damaged.number, 0);
    const std::string original = arsenal::test::ReadBytes(file).substr((damaged.number - 1) * 4096, 4096);
    // Damaged once the table is open: a file damaged before is refused at the connect.
    Open(file, "Kontrol");
    ReplacePage(file, damaged.number, std::string(4096, '\xA5'));
    ASSERT_EQ(grid_->Model()->rowCount(), rows);
    TestDialogs().ClearRecord();
    View()->verticalScrollBar()->setValue(damaged.first - 2);
    Paint();
    EXPECT_EQ(Boxes(), 0u) << "no box from inside the paint";
    ExpectError();
    ASSERT_TRUE(WaitForBoxes(1));
    const auto& box = TestDialogs().Record().back();
    EXPECT_EQ(box.icon, arsenal::ui::MsgIcon::Error);
    EXPECT_TRUE(box.text.contains(QStringLiteral("повреждён"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QString::fromStdString(file))) << box.text.toStdString();

    // The rows of the damaged page say so. The grid reads on past them: the rows around it are
    // read as before (rows read together with the damaged ones fail with them).
    EXPECT_EQ(Cell(damaged.first, 0), kUnread);
    EXPECT_EQ(Cell(damaged.first, 2), kUnread);
    EXPECT_EQ(Cell(damaged.end - 1, 0), kUnread);
    int before = damaged.first - 1;
    while (before > 0 && Cell(before, 0) == kUnread) {
        --before;
    }
    int after = damaged.end;
    while (after < rows - 1 && Cell(after, 0) == kUnread) {
        ++after;
    }
    EXPECT_GT(before, damaged.first - 200);
    EXPECT_LT(after, damaged.end + 200);
    EXPECT_EQ(Cell(before, 0), QString::number(before + 1));
    EXPECT_EQ(Cell(after, 0), QString::number(after + 1));
    EXPECT_EQ(Boxes(), 1u);

    // Calm afterwards: repaints and a move onto a readable row on screen bring no box.
    View()->verticalScrollBar()->setValue(before - 3);
    for (int i = 0; i < 5; ++i) {
        Paint();
        QApplication::processEvents();
    }
    const QRect cell = View()->visualRect(grid_->Model()->index(before, 0));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(table_->RecNo(), before + 1);
    Paint();
    QApplication::processEvents();
    EXPECT_EQ(Boxes(), 1u);
    EXPECT_EQ(Cell(before + 1, 0), kUnread);

    // A refresh tries again and says again that it failed.
    ExpectError();
    nav_->BtnClick(nbRefresh);
    Paint();
    EXPECT_TRUE(WaitForBoxes(2));

    // Once the page is whole again, a refresh shows its rows.
    ReplacePage(file, damaged.number, original);
    nav_->BtnClick(nbRefresh);
    Paint();
    QApplication::processEvents();
    EXPECT_EQ(Boxes(), 2u);
    EXPECT_EQ(Cell(before + 1, 0), QString::number(before + 2));
    EXPECT_EQ(Cell(damaged.end - 1, 0), QString::number(damaged.end));
}

TEST_F(UnreadableRowsTest, FileHeldByAnotherProgramIsWaitedForOnceAndReadAgainAfterAMove) {
    const int rows = 3000;
    const std::string file = MakeIndexedKontrol(folder_, rows);
    Open(file, "Kontrol");
    Paint(); // the first screen is read while the file is free
    TestDialogs().ClearRecord();
    {
        arsenal::test::Connection other(file);
        other.Exec("BEGIN EXCLUSIVE");
        View()->verticalScrollBar()->setValue(rows - 100);
        Paint(); // waits for the file once, then gives up
        EXPECT_EQ(Boxes(), 0u) << "no box from inside the paint";
        ExpectError();
        ASSERT_TRUE(WaitForBoxes(1));
        EXPECT_TRUE(TestDialogs().Record().back().text.contains(QStringLiteral("занят"))) << "the file is busy";
        other.Exec("ROLLBACK");
    }
    // The file is free again, but after a read that had to wait the grid reads no new rows until
    // it is asked to: repaints neither wait nor bring boxes.
    const int below = rows - 100 + View()->verticalScrollBar()->pageStep() - 1;
    EXPECT_EQ(Cell(rows - 100, 0), kUnread);
    EXPECT_EQ(Cell(below, 0), kUnread);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1")) << "rows read before are still shown";
    Paint();
    QApplication::processEvents();
    EXPECT_EQ(Boxes(), 1u);

    // A move reads them again.
    table_->Next();
    EXPECT_EQ(Cell(rows - 100, 0), QString::number(rows - 99));
    EXPECT_EQ(Cell(below, 0), QString::number(below + 1));
    EXPECT_EQ(Boxes(), 1u);
}
