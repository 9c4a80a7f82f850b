#pragma once
// The grid's row header, internal to the grid: one section for each row on screen, never one for
// each row of the table, and in it only the mark of the current row.

#include <QAbstractTableModel>
#include <QHeaderView>

namespace arsenal::ui {

class DBGridView;

// The rows the grid shows now, counted from the top of the screen: the model of the row header.
class DBGridScreenRows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    // No numbers in the row header.
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }

    void SetRows(int rows);

private:
    int rows_ = 0;
};

class DBGridIndicator : public QHeaderView {
public:
    explicit DBGridIndicator(DBGridView* view);
    static constexpr int kWidth = 12;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    DBGridView* view_;
};

} // namespace arsenal::ui
