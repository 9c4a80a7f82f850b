/*
 * Makes a blocking socket wait bearable in a Qt program. A wait first polls quietly for what is
 * left of kWaitMoment, then goes on in a local event loop, with an indicator on screen and an
 * application-wide event filter holding input back. The socket notifiers, the deadline timer, the
 * cancel button and Esc all end that loop, passing a WaitEnd value as its exit code. None of this
 * takes effect until InstallServerWait has registered the hook and the action scope.
 */
#include "ui/db/ServerWait.h"

#include "data/Waiting.h"
#include "ui/Application.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace arsenal::ui {

namespace {

using data::WaitClock;
using data::WaitEnd;

// Clears itself when the indicator is deleted, so no code has to reset it at the end of a wait.
QPointer<QWidget> shown;

// Where the indicator goes: the window the person works in.
QWidget* Host() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    // activeWindow() is null while another application is in front, so any visible window serves
    // then.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Qt::Popup holds Qt::Window's bit too: the type, not the flags, tells a menu.
        if (w->isVisible() && w->windowType() != Qt::Popup) {
            return w;
        }
    }
    return nullptr;
}

// With a host the indicator is a child widget laid over its contents; without one it becomes a
// frameless tool window, left where the system puts it.
QWidget* MakeIndicator(const QString& what, QWidget* host) {
    auto* frame = new QFrame(host, host ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint);
    frame->setObjectName(QStringLiteral("serverWait"));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame->setAutoFillBackground(true);
    frame->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(10, 6, 6, 6);
    auto* label = new QLabel(what + QStringLiteral("…"), frame);
    auto* cancel = new QPushButton(QStringLiteral("Отменить"), frame);
    // WaitInWindows finds the button by this name to connect it, so both must change together.
    cancel->setObjectName(QStringLiteral("cancelWait"));
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setAutoDefault(false);
    layout->addWidget(label);
    layout->addWidget(cancel);
    frame->adjustSize();
    if (host) {
        // Leaves at least 8 pixels on each side: in a host 400 wide, a hint of 450 is cut to 384
        // and placed at x = 8.
        const int width = std::min(frame->sizeHint().width(), host->width() - 16);
        frame->resize(width, frame->sizeHint().height());
        // Over the middle of the window, where the rows are: in sight, and over nothing it would hide
        // for long.
        frame->move((host->width() - width) / 2, (host->height() - frame->height()) / 2);
    }
    frame->raise();
    frame->show();
    return frame;
}

// Holds back what the person does while a wait runs: input reaches only the indicator, Esc
// cancels, and no window closes, changes focus or starts an action.
class InputHold : public QObject {
public:
    InputHold(QWidget* indicator, QEventLoop& loop) : indicator_(indicator), loop_(loop) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                loop_.exit(static_cast<int>(WaitEnd::Cancelled));
            }
            // Swallows keys for the indicator too, so Esc is the only key that acts.
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return !Inside(target);
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::Drop:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::FocusAboutToChange:
            return true;
        case QEvent::Close:
            // Filtering alone would leave the event accepted, and the window would close; ignore()
            // keeps it open.
            event->ignore();
            return true;
        default:
            // Paint, timer and socket events must pass: the filter sits on the application, and
            // the loop's own timer and notifiers need them to end the wait.
            return false;
        }
    }

private:
    // Climbs the parents so that the label and button count as the indicator.
    bool Inside(QObject* target) const {
        for (QObject* o = target; o; o = o->parent()) {
            if (o == indicator_) {
                return true;
            }
        }
        return false;
    }

    QWidget* indicator_;
    QEventLoop& loop_;
};

WaitEnd WaitInWindows(const data::SocketWait& wait) {
    // Most answers come within a moment, and nothing need change on screen for one; an action
    // that has waited that long already shows at once what it waits for.
    const WaitClock::duration waited =
        data::ServerAction::Running() ? data::ServerAction::Waited() : WaitClock::duration::zero();
    if (waited < kWaitMoment) {
        // An action that has waited 120 ms gets 180 ms more of quiet polling, or less if the
        // deadline comes first.
        const WaitClock::time_point until = std::min(wait.deadline, WaitClock::now() + (kWaitMoment - waited));
        if (data::PollSocket(wait, until) == WaitEnd::Ready) {
            return WaitEnd::Ready;
        }
        if (WaitClock::now() >= wait.deadline) {
            return WaitEnd::TimedOut;
        }
    }
    // Without an application object there is no event loop to run, so the rest of the wait simply
    // blocks.
    if (!qApp) {
        return data::PollSocket(wait, wait.deadline);
    }
    QEventLoop loop;
    QSocketNotifier reading(wait.fd, QSocketNotifier::Read);
    QSocketNotifier writing(wait.fd, QSocketNotifier::Write);
    reading.setEnabled(wait.read);
    // An idle socket is nearly always writable, so a write notifier left on would end a read-only
    // wait at once.
    writing.setEnabled(wait.write);
    const auto ready = [&loop] { loop.exit(static_cast<int>(WaitEnd::Ready)); };
    QObject::connect(&reading, &QSocketNotifier::activated, &loop, ready);
    QObject::connect(&writing, &QSocketNotifier::activated, &loop, ready);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(static_cast<int>(WaitEnd::TimedOut)); });
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait.deadline - WaitClock::now());
    // A deadline already past gives a negative remainder; zero makes the timer fire as soon as the
    // loop runs.
    deadline.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    QWidget* indicator = MakeIndicator(QString::fromStdString(wait.what), Host());
    shown = indicator;
    QObject::connect(indicator->findChild<QPushButton*>(QStringLiteral("cancelWait")), &QPushButton::clicked, &loop,
                     [&loop] { loop.exit(static_cast<int>(WaitEnd::Cancelled)); });
    InputHold hold(indicator, loop);
    qApp->installEventFilter(&hold);
    const int end = loop.exec();
    qApp->removeEventFilter(&hold);
    delete indicator;
    return static_cast<WaitEnd>(end);
}

} // namespace

void InstallServerWait() {
    data::SetWaitHook(WaitInWindows);
    SetActionScope([](const std::function<void()>& action) {
        // Lives until the action returns, so a later wait in it counts the time already spent and
        // may skip the quiet poll.
        data::ServerAction scope;
        action();
    });
}

QWidget* WaitIndicator() {
    return shown.data();
}

} // namespace arsenal::ui
