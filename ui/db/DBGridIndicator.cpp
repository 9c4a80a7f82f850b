/*
 * Models the grid's rows by screen position and draws the row header beside them. Section numbers
 * count from the top of the view, so painting adds the view's top row to find the dataset row, and
 * only the dataset's current row gets a mark, shaped by the dataset's state.
 */
#include "ui/db/DBGridIndicator.h"

#include "data/DataSet.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"

#include <QPainter>
#include <QPainterPath>

namespace arsenal::ui {

namespace {

void PaintIndicator(QPainter& p, const QRect& rect, TDataSetState state) {
    const QColor ink(0x10, 0x10, 0x10);
    // Converting to QRectF first keeps the half pixel: a width of 13 centres at 6.5, not 6.
    const QPointF c = QRectF(rect).center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (state == dsEdit) {
        // An I-beam: the row's values are being changed.
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
        p.drawLine(QPointF(c.x() - 2, c.y() - 4.5), QPointF(c.x() + 2, c.y() - 4.5));
        p.drawLine(QPointF(c.x() - 2, c.y() + 4.5), QPointF(c.x() + 2, c.y() + 4.5));
    } else if (state == dsInsert) {
        // An asterisk: a new row that is not stored yet.
        p.setPen(QPen(ink, 1.3));
        p.drawLine(QPointF(c.x(), c.y() - 3.5), QPointF(c.x(), c.y() + 3.5));
        p.drawLine(QPointF(c.x() - 3, c.y() - 2), QPointF(c.x() + 3, c.y() + 2));
        p.drawLine(QPointF(c.x() - 3, c.y() + 2), QPointF(c.x() + 3, c.y() - 2));
    } else {
        // Every state other than dsEdit and dsInsert gets this right-pointing triangle.
        QPainterPath arrow;
        arrow.moveTo(c.x() - 2.5, c.y() - 4);
        arrow.lineTo(c.x() + 2.5, c.y());
        arrow.lineTo(c.x() - 2.5, c.y() + 4);
        arrow.closeSubpath();
        p.fillPath(arrow, ink);
    }
    p.restore();
}

} // namespace

// Rows come and go at the end only, with inclusive ranges: 10 to 12 inserts 10..11, 12 to 9
// removes 9..11. An equal count signals nothing.
void DBGridScreenRows::SetRows(int rows) {
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

DBGridIndicator::DBGridIndicator(DBGridView* view) : QHeaderView(Qt::Vertical, view), view_(view) {}

void DBGridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The style may leave the painter clipped or transformed after drawing the section.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    TDataSet* ds = view_->Model()->DataSet();
    // With top row 100, section 3 is marked when the dataset stands on view row 103.
    if (ds && view_->TopRow() + logicalIndex == ds->ViewRow()) {
        PaintIndicator(*painter, rect, ds->State());
    }
}

QSize DBGridIndicator::sectionSizeFromContents(int) const {
    return {kWidth, defaultSectionSize()};
}

} // namespace arsenal::ui
