// The grid view's row geometry: where each row of the model is on screen, how the scroll bar maps
// to the top row, and the painting of the rows on screen. The table view's own row geometry lives
// in its row header, one section per row; here the row header holds the rows on screen only, so
// every function of the table view that places rows is taken over.

#include "ui/db/DBGridIndicator.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace arsenal::ui {

namespace {

// Division that rounds towards minus infinity, for positions above the top row.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

int DBGridView::RowHeight() const {
    return std::max(1, verticalHeader()->defaultSectionSize());
}

int DBGridView::FullRows() const {
    return std::max(1, viewport()->height() / RowHeight());
}

int DBGridView::MaxTopRow() const {
    const int rows = Model() ? Model()->rowCount() : 0;
    return std::max(0, rows - FullRows());
}

QRect DBGridView::RowSpan(int row) const {
    const std::int64_t y = (std::int64_t(row) - top_) * RowHeight();
    // Rows millions of pixels away have no place in a widget's coordinates.
    constexpr std::int64_t kFarthest = std::numeric_limits<int>::max() / 2;
    if (y < -kFarthest || y > kFarthest) {
        return {};
    }
    return {0, static_cast<int>(y), viewport()->width(), RowHeight()};
}

QRect DBGridView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model()) {
        return {};
    }
    const QRect row = RowSpan(index.row());
    if (row.isNull()) {
        return {};
    }
    // As the table view does: the grid line belongs to the cell above and to the left of it.
    const int grid = showGrid() ? 1 : 0;
    return {columnViewportPosition(index.column()), row.top(), columnWidth(index.column()) - grid, row.height() - grid};
}

QModelIndex DBGridView::indexAt(const QPoint& point) const {
    DBGridModel* model = Model();
    if (!model) {
        return {};
    }
    const std::int64_t row = top_ + FloorDiv(point.y(), RowHeight());
    const int column = columnAt(point.x());
    if (row < 0 || row >= model->rowCount() || column < 0) {
        return {};
    }
    return model->index(static_cast<int>(row), column);
}

void DBGridView::ScrollToColumn(int column) {
    QHeaderView* columns = horizontalHeader();
    if (column < 0 || column >= columns->count() || isColumnHidden(column)) {
        return;
    }
    const int position = columns->sectionPosition(column);
    const int width = columns->sectionSize(column);
    const int shown = position - columns->offset();
    const int room = viewport()->width();
    if (shown < 0 || width > room) {
        horizontalScrollBar()->setValue(position);
    } else if (shown + width > room) {
        horizontalScrollBar()->setValue(position - room + width);
    }
}

void DBGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model()) {
        return;
    }
    ScrollToColumn(index.column());
    const int row = index.row();
    const int full = FullRows();
    int top = top_;
    switch (hint) {
    case EnsureVisible:
        if (row < top_) {
            top = row;
        } else if (row >= top_ + full) {
            top = row - full + 1;
        }
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - full + 1;
        break;
    case PositionAtCenter:
        top = row - std::max(0, viewport()->height() / 2 / RowHeight() - 1);
        break;
    }
    SetTopRow(top);
    update(index);
}

QModelIndex DBGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    DBGridModel* model = Model();
    const int rows = model ? model->rowCount() : 0;
    const int columns = model ? model->columnCount() : 0;
    if (rows == 0 || columns == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return model->index(0, 0);
    }
    const int lastRow = rows - 1;
    const int lastColumn = columns - 1;
    std::int64_t row = current.row();
    int column = current.column();
    // The page keys step as the table view's do: from the current row by the viewport's height.
    const std::int64_t height = viewport()->height();
    const std::int64_t h = RowHeight();
    switch (action) {
    case MoveUp:
        row = std::max<std::int64_t>(row - 1, 0);
        break;
    case MoveDown:
        row = std::min<std::int64_t>(row + 1, lastRow);
        break;
    case MoveLeft:
        column = std::max(column - 1, 0);
        break;
    case MoveRight:
        column = std::min(column + 1, lastColumn);
        break;
    case MoveNext:
        // Past the last cell of a row to the first of the next, past the last row to the first.
        if (column < lastColumn) {
            ++column;
        } else {
            column = 0;
            row = row < lastRow ? row + 1 : 0;
        }
        break;
    case MovePrevious:
        if (column > 0) {
            --column;
        } else {
            column = lastColumn;
            row = row > 0 ? row - 1 : lastRow;
        }
        break;
    case MoveHome:
        column = 0;
        if (modifiers & Qt::ControlModifier) {
            row = 0;
        }
        break;
    case MoveEnd:
        column = lastColumn;
        if (modifiers & Qt::ControlModifier) {
            row = lastRow;
        }
        break;
    case MovePageUp: {
        // The row under the current cell's bottom edge moved up by the viewport's height.
        const int grid = showGrid() ? 1 : 0;
        row = std::max<std::int64_t>(0, FloorDiv(row * h + h - 1 - grid - height, h));
        break;
    }
    case MovePageDown:
        row = std::min<std::int64_t>(lastRow, row + height / h);
        break;
    }
    return model->index(static_cast<int>(row), column);
}

void DBGridView::SetTopRow(int top) {
    top = std::clamp(top, 0, MaxTopRow());
    if (top == top_) {
        return;
    }
    top_ = top;
    updateGeometries();
    viewport()->update();
    verticalHeader()->viewport()->update();
    updateEditorGeometries();
}

void DBGridView::scrollContentsBy(int dx, int dy) {
    if (dy != 0 && !settling_) {
        SetTopRow(verticalScrollBar()->value());
    }
    if (dx != 0) {
        QTableView::scrollContentsBy(dx, 0);
    }
}

void DBGridView::doItemsLayout() {
    QTableView::doItemsLayout();
    // The table view puts the row header's offset where the scroll bar's value says; the rows on
    // screen always start at the header's top.
    verticalHeader()->setOffset(0);
}

void DBGridView::updateGeometries() {
    // Showing or hiding a scroll bar resizes the viewport, which asks for this again.
    if (settling_) {
        settleAgain_ = true;
        return;
    }
    settling_ = true;
    int passes = 0;
    do {
        settleAgain_ = false;
        // The headers' places and the horizontal scroll bar; the vertical one it sets for the rows
        // on screen, and SettleRows puts it right.
        QTableView::updateGeometries();
        SettleRows();
    } while (settleAgain_ && ++passes < 3);
    settling_ = false;
}

void DBGridView::SettleRows() {
    DBGridModel* model = Model();
    const int rows = model ? model->rowCount() : 0;
    const int h = RowHeight();
    const int full = FullRows();
    const int maxTop = std::max(0, rows - full);
    top_ = std::clamp(top_, 0, maxTop);
    const int onScreen = (viewport()->height() + h - 1) / h;
    screenRows_->SetRows(std::min(rows - top_, onScreen));
    verticalHeader()->setOffset(0);

    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, maxTop);
    vertical->setPageStep(full);
    vertical->setSingleStep(1);
    vertical->setValue(top_);

    // The table view sized the horizontal scroll bar as if the rows on screen were all there are.
    QHeaderView* columns = horizontalHeader();
    const QSize most = maximumViewportSize();
    const bool fits = columns->length() <= most.width() && std::int64_t(rows) * h <= most.height();
    const int width = fits ? most.width() : viewport()->width();
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setPageStep(width);
    horizontal->setRange(0, std::max(0, columns->length() - width));
}

QRegion DBGridView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int grid = showGrid() ? 1 : 0;
    const int h = RowHeight();
    const int lastOnScreen = top_ + screenRows_->rowCount() - 1;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model()) {
            continue;
        }
        const int first = std::max(range.top(), top_);
        const int last = std::min(range.bottom(), lastOnScreen);
        if (first > last) {
            continue;
        }
        const int left = columnViewportPosition(range.left());
        const int right = columnViewportPosition(range.right()) + columnWidth(range.right());
        const QRect rect(QPoint(left, (first - top_) * h), QPoint(right - 1 - grid, (last - top_ + 1) * h - 1 - grid));
        if (viewport()->rect().intersects(rect)) {
            region += rect;
        }
    }
    return region;
}

void DBGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft.isValid() && bottomRight.isValid()) {
        viewport()->update(visualRegionForSelection(QItemSelection(topLeft, bottomRight)));
    }
}

int DBGridView::sizeHintForColumn(int column) const {
    DBGridModel* model = Model();
    if (!model) {
        return -1;
    }
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The rows on screen speak for the column, as a clerk sees it.
    int hint = 0;
    for (int i = 0; i < screenRows_->rowCount(); ++i) {
        const QModelIndex index = model->index(top_ + i, column);
        if (index.isValid()) {
            hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
    }
    return showGrid() ? hint + 1 : hint;
}

void DBGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    for (const QRect& area : event->region()) {
        PaintCells(painter, area);
    }
}

void DBGridView::PaintCells(QPainter& painter, const QRect& dirty) {
    DBGridModel* model = Model();
    QHeaderView* columns = horizontalHeader();
    const int rows = screenRows_->rowCount();
    if (!model || columns->count() == 0 || rows == 0) {
        return;
    }
    const int h = RowHeight();
    const int grid = showGrid() ? 1 : 0;
    // Nothing is drawn below the last row or right of the last column.
    QRect area = dirty;
    area.setBottom(std::min(area.bottom(), rows * h - 1));
    area.setRight(std::min(area.right(), columns->length() - columns->offset() - 1));
    if (area.isEmpty()) {
        return;
    }
    const int firstRow = std::max(0, area.top() / h);
    const int lastRow = std::min(rows - 1, area.bottom() / h);
    int left = columns->visualIndexAt(area.left());
    int right = columns->visualIndexAt(area.right());
    left = left < 0 ? 0 : left;
    right = right < 0 ? columns->count() - 1 : right;

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    for (int i = firstRow; i <= lastRow; ++i) {
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns->logicalIndex(visual);
            const QModelIndex index = model->index(top_ + i, column);
            if (columns->isSectionHidden(column) || !index.isValid()) {
                continue;
            }
            QStyleOptionViewItem cell = option;
            cell.rect = QRect(columnViewportPosition(column), i * h, columnWidth(column) - grid, h - grid);
            if (selectionModel()->isSelected(index)) {
                cell.state |= QStyle::State_Selected;
            }
            if (cell.state & QStyle::State_Enabled) {
                const bool enabled = model->flags(index) & Qt::ItemIsEnabled;
                if (!enabled) {
                    cell.state &= ~QStyle::State_Enabled;
                }
                cell.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
            }
            if (index == current && focused) {
                cell.state |= QStyle::State_HasFocus;
            }
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, cell, index);
        }
    }
    if (!grid) {
        return;
    }
    const QColor color = static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    painter.save();
    painter.setPen(QPen(color, 1, gridStyle()));
    for (int i = firstRow; i <= lastRow; ++i) {
        const int y = i * h + h - grid;
        painter.drawLine(area.left(), y, area.right(), y);
    }
    for (int visual = left; visual <= right; ++visual) {
        const int column = columns->logicalIndex(visual);
        if (!columns->isSectionHidden(column)) {
            const int x = columnViewportPosition(column) + columnWidth(column) - grid;
            painter.drawLine(x, area.top(), x, area.bottom());
        }
    }
    painter.restore();
}

} // namespace arsenal::ui
