#pragma once
// Reports the first paint of a window on stdout ("paint_ns=<CLOCK_REALTIME ns>") and then ends
// the event loop, so that the benchmark can time a start from process launch to first paint.

#include <QObject>

#include <functional>

class QWidget;

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::function<void()> quit);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> quit_;
    bool seen_ = false;
};
