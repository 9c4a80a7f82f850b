#pragma once
// The table view inside TDBGrid; internal to the grid.
//
// The view holds only the rows on screen. Its model has one row for each row of the dataset, but
// the row geometry is the view's own: every row is as high as the row header's default section,
// row r sits at (r - TopRow()) * height, and the vertical scroll bar's value is TopRow(), from 0
// to the row count less the rows wholly on screen. The row header's sections are the rows on
// screen (DBGridScreenRows), so nothing in the view grows with the table.

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

class TDBGrid;

namespace arsenal::ui {

class DBGridModel;
class DBGridScreenRows;

class DBGridView : public QTableView {
public:
    explicit DBGridView(TDBGrid* grid);

    // The grid's model, shown by the cells; the row header gets the rows on screen.
    void SetGridModel(DBGridModel* model);
    DBGridModel* Model() const { return model_; }

    // The model row at the top of the screen.
    int TopRow() const { return top_; }
    int RowHeight() const;
    // Rows wholly on screen; at least one.
    int FullRows() const;
    // Places the rows on screen and the scroll bars again: after any change of the rows, the top
    // row, the row height or the viewport's size.
    void Settle() { updateGeometries(); }

    // The open cell editor and its cell, or nullptr.
    QLineEdit* Editor() const { return state() == EditingState ? editor_.data() : nullptr; }
    QModelIndex EditIndex() const { return editIndex_; }
    // Closes the editor without writing its text.
    void DiscardEditor();
    // Commits the editor's text; true when the field took it.
    bool CommitEditor();
    // After a choice in the cell editor's list: the cell written, and the next cell current, as
    // Tab makes it; later, once the list's key has been handled.
    void CommitAndMoveOn();
    // Moves the view's current cell without moving the dataset.
    void SetCurrentQuietly(const QModelIndex& index);
    // From the delegate: the editor it has made for the cell being opened.
    void EditorCreated(QLineEdit* editor) { editor_ = editor; }

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    int sizeHintForColumn(int column) const override;
    void doItemsLayout() override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Searching by typed text would read every row of the table.
    void keyboardSearch(const QString&) override {}
    void commitData(QWidget* editor) override;
    // The one cell selected is the current one, also when the dataset refused the row a key or a
    // click moved to and the current cell went back.
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void showEvent(QShowEvent* event) override;

    // The row geometry (DBGridViewGeometry.cpp).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    // The table view would look the changed rows up in the row header, which holds only the rows
    // on screen; they are placed here instead.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    void MoveCurrentRow(const QModelIndex& current);

    // Settle's part after the table view's own: the rows on screen and the scroll bars.
    void SettleRows();
    void SetTopRow(int top);
    int MaxTopRow() const;
    // The part of the viewport that row `row` covers, whether on screen or not; empty when it is
    // too far off screen to be placed.
    QRect RowSpan(int row) const;
    void ScrollToColumn(int column);
    void PaintCells(QPainter& painter, const QRect& area);

    // Not to be asked for anything while it is constructing this view.
    TDBGrid* grid_;
    DBGridModel* model_ = nullptr;
    DBGridScreenRows* screenRows_;
    int top_ = 0;
    bool settling_ = false;
    bool settleAgain_ = false;
    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editIndex_;
    bool syncing_ = false;
    bool committing_ = false;
    bool commitFailed_ = false;
};

} // namespace arsenal::ui
