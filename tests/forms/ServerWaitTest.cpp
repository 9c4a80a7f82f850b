// Waiting for the server in the windows: a server that accepts and never answers, one host or two;
// a statement the server is slow to answer; a paint of rows never read. The window repaints while
// the action waits, shows what it waits for after a moment and lets the clerk cancel it; what the
// clerk does meanwhile starts nothing; the whole action ends within the bound; the grid paints
// only what it has read and reads the rest after the paint.

#include "tests/forms/ServerWindowFixture.h"

#include "data/pg/LinkState.h"
#include "forms/Unit1.h"
#include "tests/support/FakeServer.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBNavigator.h"
#include "ui/db/ServerWait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using arsenal::test::Column;
using arsenal::test::Dialogs;
using arsenal::test::FakeServer;
using arsenal::test::Messages;
using arsenal::test::PgClient;
using arsenal::test::ServerWindowTest;
using arsenal::ui::MsgButton;
using Clock = std::chrono::steady_clock;

namespace {

// What happens on screen while an action runs: how often the event loop came round, how many
// times the main window painted, the indicator's text when it was first seen; and, after a given
// time into the action, one thing done as the clerk would.
class Watcher : public QObject {
public:
    explicit Watcher(QWidget* window) : window_(window) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        qApp->installEventFilter(this);
        start_ = Clock::now();
        timer_.start();
    }
    ~Watcher() override { qApp->removeEventFilter(this); }

    // `act` runs once, `after` into the action.
    void At(std::chrono::milliseconds after, std::function<void()> act) {
        after_ = after;
        act_ = std::move(act);
    }

    int ticks = 0;
    int paints = 0;
    QString indicator;
    QWidget* indicatorWindow = nullptr; // the window the indicator was first seen in

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint && target->isWidgetType() &&
            static_cast<QWidget*>(target)->window() == window_) {
            ++paints;
        }
        return false;
    }

private:
    void Tick() {
        ++ticks;
        window_->update();
        if (QWidget* shown = arsenal::ui::WaitIndicator(); shown && indicator.isEmpty()) {
            indicator = shown->findChild<QLabel*>()->text();
            indicatorWindow = shown->window();
        }
        if (act_ && Clock::now() - start_ >= after_) {
            auto act = std::move(act_);
            act_ = nullptr;
            act();
        }
    }

    QWidget* window_;
    QTimer timer_;
    Clock::time_point start_;
    std::chrono::milliseconds after_{0};
    std::function<void()> act_;
};

class ServerWaitTest : public ServerWindowTest {
protected:
    std::string FakeLink(const std::vector<const FakeServer*>& fakes) {
        std::string hosts;
        for (const FakeServer* f : fakes) {
            hosts += (hosts.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(f->Port());
        }
        return arsenal::test::WriteLink(dir_, "postgresql://clerk@" + hosts + "/chop", "fake.mdb");
    }
    static void ClickCancel() {
        QWidget* shown = arsenal::ui::WaitIndicator();
        ASSERT_TRUE(shown) << "no indicator to cancel";
        QTest::mouseClick(shown->findChild<QPushButton*>(), Qt::LeftButton);
    }
};

// A server that accepts the connection and never says a word: the connect, with all it tries
// afterwards, ends within the time to connect, however many such hosts the link names; the window
// paints meanwhile and says what it waits for.
TEST_F(ServerWaitTest, AServerThatNeverAnswersIsGivenUpWithinOneBoundWhileTheWindowPaints) {
    FakeServer first(FakeServer::Behaviour::NeverAnswers);
    FakeServer second(FakeServer::Behaviour::NeverAnswers);
    const std::vector<std::vector<const FakeServer*>> links{{&first}, {&first, &second}};
    for (const auto& fakes : links) {
        SCOPED_TRACE(fakes.size());
        Dialogs().ClearRecord();
        Watcher watcher(Form1->Widget());
        const auto start = Clock::now();
        ConnectFailing(FakeLink(fakes));
        const auto took = Clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(5800));
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].contains(QStringLiteral("не отвечает"))) << Messages()[0].toStdString();
        EXPECT_GT(watcher.ticks, 20) << "the event loop stood still";
        EXPECT_GT(watcher.paints, 20) << "the window did not repaint";
        EXPECT_TRUE(watcher.indicator.startsWith(QStringLiteral("Подключение к серверу \"127.0.0.1:")))
            << watcher.indicator.toStdString();
        EXPECT_FALSE(arsenal::ui::WaitIndicator()) << "the indicator stays after the wait";
    }
}

TEST_F(ServerWaitTest, AWaitIsCancelledFromItsIndicator) {
    FakeServer silent(FakeServer::Behaviour::NeverAnswers);
    Watcher watcher(Form1->Widget());
    watcher.At(std::chrono::milliseconds(800), [] { ClickCancel(); });
    const auto start = Clock::now();
    ConnectFailing(FakeLink({&silent}));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1800));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("отменено"))) << Messages()[0].toStdString();
    EXPECT_FALSE(Form1->ADOTable1->Active());
}

// Just after a dialog has closed no window is active yet: the indicator still stands in the
// middle of the program's window, not as a window of its own somewhere on the screen.
TEST_F(ServerWaitTest, TheIndicatorStandsInTheWindowWhenNoneIsActive) {
    FakeServer silent(FakeServer::Behaviour::NeverAnswers);
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(QApplication::activeWindow());
    Watcher watcher(Form1->Widget());
    watcher.At(std::chrono::milliseconds(800), [] { ClickCancel(); });
    ConnectFailing(FakeLink({&silent}));
    EXPECT_FALSE(watcher.indicator.isEmpty()) << "no indicator was seen";
    EXPECT_EQ(watcher.indicatorWindow, Form1->Widget());
}

// The server takes its time over a post (another clerk holds the row): the window paints and says
// so, what the clerk presses meanwhile starts nothing, and the post is stored once the row is free.
TEST_F(ServerWaitTest, AStatementTheServerIsSlowToAnswerKeepsTheWindowPaintingAndHoldsInputBack) {
    Connect(Link("clerk"));
    ASSERT_TRUE(Form1->ADOTable1->Active());
    PgClient other = Other();
    other.Exec("BEGIN; SELECT * FROM \"Sotrudniki\" WHERE \"ID_S\" = 1 FOR UPDATE");
    Form1->ADOTable1->Edit();
    Form1->ADOTable1->FieldByName("FIO")->SetAsString("Иванов Иван (ждал)");
    Dialogs().ClearRecord();
    Watcher watcher(Form1->Widget());
    bool pressed = false;
    watcher.At(std::chrono::milliseconds(700), [&] {
        // The clerk presses "Подключиться к БД" and the next row: nothing may come of either.
        QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
        QTest::keyClick(Form1->DBGrid1->View(), Qt::Key_Down);
        pressed = true;
        QTimer::singleShot(500, [&other] { other.Exec("COMMIT"); });
    });
    Form1->DBNavigator1->BtnClick(nbPost);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_EQ(Form1->ADOTable1->RecNo(), 1) << "a key pressed during the wait moved the row";
    EXPECT_EQ(Stored("SELECT \"FIO\" FROM \"Sotrudniki\" WHERE \"ID_S\" = 1"), "Иванов Иван (ждал)");
    EXPECT_GT(watcher.paints, 10);
    EXPECT_TRUE(watcher.indicator.startsWith(QStringLiteral("Ожидание ответа сервера")))
        << watcher.indicator.toStdString();
}

// Rows far from the current one were never read; the server stops answering: the paint shows what
// it has and returns at once, and the rows are read after it, once the server answers again.
TEST_F(ServerWaitTest, TheGridPaintsWithoutReadingFromTheServer) {
    Other().Exec("INSERT INTO \"Sotrudniki\" (\"ID_S\", \"FIO\") SELECT g, 'Сотрудник ' || g FROM "
                 "generate_series(4, 3000) AS g");
    Connect(Link("clerk"));
    ASSERT_TRUE(Form1->ADOTable1->Active());
    QTableView* view = Form1->DBGrid1->View();
    Server().Freeze();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    const auto start = Clock::now();
    view->viewport()->repaint();
    const auto painted = Clock::now() - start;
    Server().Thaw();
    EXPECT_LT(painted, std::chrono::seconds(1)) << "the paint waited for the server";
    const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return last.data().toString() == QStringLiteral("Сотрудник 3000"); }, 15000))
        << last.data().toString().toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
}

} // namespace
