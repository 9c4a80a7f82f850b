#pragma once
// The table view inside TDBGrid and its indicator column; internal to the grid.

#include <QHeaderView>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class TDBGrid;

namespace arsenal::ui {

class DBGridModel;

// The row header: no numbers, only the mark of the current row.
class DBGridIndicator : public QHeaderView {
public:
    DBGridIndicator(DBGridModel* model, QWidget* parent);
    static constexpr int kWidth = 12;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    DBGridModel* model_;
};

class DBGridView : public QTableView {
public:
    explicit DBGridView(TDBGrid* grid);

    // The open cell editor and its cell, or nullptr.
    QLineEdit* Editor() const { return state() == EditingState ? editor_.data() : nullptr; }
    QModelIndex EditIndex() const { return editIndex_; }
    // Closes the editor without writing its text.
    void DiscardEditor();
    // Commits the editor's text; true when the field took it.
    bool CommitEditor();
    // Moves the view's current cell without moving the dataset.
    void SetCurrentQuietly(const QModelIndex& index);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Searching by typed text would read every row of the table.
    void keyboardSearch(const QString&) override {}
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class DBGridDelegate;
    DBGridModel* Model() const;
    void MoveCurrentRow(const QModelIndex& current);

    TDBGrid* grid_;
    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editIndex_;
    bool syncing_ = false;
    bool committing_ = false;
    bool commitFailed_ = false;
};

class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGridView* view) : QStyledItemDelegate(view), view_(view) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

private:
    DBGridView* view_;
};

} // namespace arsenal::ui
