/*
 * The window's event filter takes the wall-clock time as the first paint event arrives, prints it
 * and queues the quit callback; the window owns the filter object.
 */
#include "FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

FirstPaint::FirstPaint(QWidget* window, std::function<void()> quit) : QObject(window), quit_(std::move(quit)) {
    window->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint && !seen_) {
        seen_ = true;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("paint_ns=%lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        // The zero timer lets this paint be handled before quitting.
        QTimer::singleShot(0, quit_);
    }
    return false;
}
