// The server goes away while a clerk works in the windows: stopped, or no longer answering. The
// action that meets it says so within a bounded time, the typed row stays as typed, and once the
// server is back the next action connects again and stores the row, once.

#include "tests/forms/ServerWindowFixture.h"

#include "forms/Unit1.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBNavigator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>

#include <chrono>

using arsenal::test::Column;
using arsenal::test::Dialogs;
using arsenal::test::FocusGrid;
using arsenal::test::Messages;
using arsenal::test::Press;
using arsenal::test::ServerWindowTest;
using arsenal::test::Type;
using arsenal::ui::MsgButton;
using Clock = std::chrono::steady_clock;

namespace {

class ServerGoneWindowTest : public ServerWindowTest {
protected:
    // Posts through the navigator; returns the one message shown and how long the post took.
    std::pair<QString, Clock::duration> PostMeetingTrouble() {
        Dialogs().ClearRecord();
        Dialogs().Press(MsgButton::OK);
        const auto start = Clock::now();
        Form1->DBNavigator1->BtnClick(nbPost);
        const auto took = Clock::now() - start;
        EXPECT_EQ(Messages().size(), 1);
        return {Messages().value(0), took};
    }
    void TypeAName() {
        Connect(Link("clerk"));
        FocusGrid(Form1->DBGrid1);
        Press(Qt::Key_Right);
        Type(QStringLiteral("Орлов Олег"));
        ASSERT_EQ(Form1->ADOTable1->State(), dsEdit);
    }
    void ExpectTheRowAsTyped() {
        EXPECT_EQ(Form1->ADOTable1->State(), dsEdit);
        EXPECT_EQ(Form1->ADOTable1->FieldByName("FIO")->AsString(), "Орлов Олег");
    }
    void ExpectStoredOnce() {
        Dialogs().ClearRecord();
        Form1->DBNavigator1->BtnClick(nbPost);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
        EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
        EXPECT_EQ(Stored("SELECT \"FIO\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 1"), "Орлов Олег");
        EXPECT_EQ(Stored("SELECT count(*) FROM \"Sotrudniki\""), "3");
        Form1->DBNavigator1->BtnClick(nbRefresh);
        EXPECT_EQ(Column(Form1->DBGrid1, 1).value(0), QStringLiteral("Орлов Олег"));
    }
};

TEST_F(ServerGoneWindowTest, AStoppedServerIsAMessageAndTheRowIsStoredOnceItIsBack) {
    TypeAName();
    Server().Stop();
    const auto [broken, took] = PostMeetingTrouble();
    EXPECT_TRUE(broken.contains(QStringLiteral("прервалась"))) << broken.toStdString();
    EXPECT_LT(took, std::chrono::seconds(3));
    ExpectTheRowAsTyped();

    const auto [down, again] = PostMeetingTrouble();
    EXPECT_TRUE(down.contains(QStringLiteral("не отвечает"))) << down.toStdString();
    EXPECT_LT(again, std::chrono::seconds(3));
    ExpectTheRowAsTyped();

    Server().Start();
    ExpectStoredOnce();
}

TEST_F(ServerGoneWindowTest, AServerThatStopsAnsweringIsGivenUpWithinTheBound) {
    TypeAName();
    Server().Freeze();
    const auto [message, took] = PostMeetingTrouble();
    Server().Thaw();
    EXPECT_TRUE(message.contains(QStringLiteral("не ответил за 10 секунд"))) << message.toStdString();
    EXPECT_LT(took, std::chrono::seconds(12));
    ExpectTheRowAsTyped();
    ExpectStoredOnce();
}

TEST_F(ServerGoneWindowTest, ARefreshThatMeetsAStoppedServerKeepsTheRowsShown) {
    Connect(Link("clerk"));
    const QStringList shown = Column(Form1->DBGrid1, 1);
    ASSERT_EQ(shown.size(), 3);
    Server().Stop();
    Dialogs().ClearRecord();
    Dialogs().Press(MsgButton::OK);
    Form1->DBNavigator1->BtnClick(nbRefresh);
    // Painting the grid again asks nothing of the server: one message, the rows as they were.
    Form1->DBGrid1->View()->viewport()->repaint();
    QApplication::processEvents();
    ASSERT_EQ(Messages().size(), 1) << Messages().join(" | ").toStdString();
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("прервалась"))) << Messages()[0].toStdString();
    EXPECT_EQ(Column(Form1->DBGrid1, 1), shown);
    Server().Start();
    Other().Exec("UPDATE \"Sotrudniki\" SET \"FIO\" = 'Иванов (новый)' WHERE \"ID_S\" = 1");
    Dialogs().ClearRecord();
    Form1->DBNavigator1->BtnClick(nbRefresh);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
    EXPECT_EQ(Column(Form1->DBGrid1, 1).value(0), QStringLiteral("Иванов (новый)"));
}

} // namespace
