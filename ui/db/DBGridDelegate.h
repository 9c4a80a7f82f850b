#pragma once
// The grid's cell painter and cell editor, internal to the grid. A cell lays out only the part of
// its text it has room for, and a row that could not be read is drawn in italics over hatching.

#include <QStyledItemDelegate>

namespace arsenal::ui {

class DBGridView;

class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGridView* view);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DBGridView* view_;
};

} // namespace arsenal::ui
