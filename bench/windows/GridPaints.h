#pragma once
// What the window benchmarks measure a grid's paints with: which rows the last finished paint
// covered and when it finished, and a loop that runs the events until a condition holds.

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QTableView;

namespace arsenal::bench {

// Watches the paints of the grid's rows: which rows the last finished paint covered, and when it
// finished (a zero timer fires once the paint event has been handled).
class PaintWatch : public QObject {
public:
    PaintWatch(QTableView* view, const QElapsedTimer& clock);
    bool eventFilter(QObject* watched, QEvent* event) override;
    int Paints() const { return paints_; }
    bool Painted(int row) const { return paints_ > 0 && top_ >= 0 && row >= top_ && row <= bottom_; }
    qint64 FinishedMs() const { return finishedNs_ < 0 ? -1 : finishedNs_ / 1000000; }
    double FinishedMilliseconds() const { return finishedNs_ / 1e6; }

private:
    QTableView* view_;
    const QElapsedTimer& clock_;
    int paints_ = 0;
    int top_ = -1;
    int bottom_ = -1;
    qint64 finishedNs_ = -1;
};

// Runs the event loop until `done` holds (checked after each pass); false after 60 s.
bool RunUntil(const std::function<bool()>& done);

} // namespace arsenal::bench
