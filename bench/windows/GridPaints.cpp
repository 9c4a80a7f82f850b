/*
 * An event filter on a view's viewport notes the rows of each paint, and RunUntil pumps events
 * until a caller's condition, such as a row being painted, holds.
 */
#include "bench/windows/GridPaints.h"

#include <QApplication>
#include <QEvent>
#include <QTableView>
#include <QTimer>

namespace arsenal::bench {

PaintWatch::PaintWatch(QTableView* view, const QElapsedTimer& clock) : view_(view), clock_(clock) {
    view->viewport()->installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Paint) {
        const int top = view_->indexAt(QPoint(0, 0)).row();
        int bottom = view_->indexAt(QPoint(0, view_->viewport()->height() - 1)).row();
        // No row lies at the bottom edge when the rows end above it, so the last row stands in: 10
        // short rows give 9.
        if (bottom < 0) {
            bottom = view_->model()->rowCount() - 1;
        }
        // The filter sees the event before the viewport paints, so the rows wait in the lambda.
        QTimer::singleShot(0, this, [this, top, bottom] {
            top_ = top;
            bottom_ = bottom;
            finishedNs_ = clock_.isValid() ? clock_.nsecsElapsed() : -1;
            ++paints_;
        });
    }
    return false;
}

bool RunUntil(const std::function<bool()>& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (limit.elapsed() > 60000) {
            return false;
        }
    }
    return true;
}

} // namespace arsenal::bench
