#pragma once
// The grid's cell painter and cell editor, internal to the grid. A cell lays out only the part of
// its text it has room for, and a row that could not be read is drawn in italics over hatching. A
// number that refers to another table's row has the row's name beside it, in grey italics, apart
// from the value; the editor of such a cell offers the rows by name (ReferencePicker.h), that of a
// date cell the date keys (DateEntry.h).

#include "ui/db/DBGridReferenceNames.h"

#include <QStyledItemDelegate>

namespace arsenal::ui {

class DBGridView;

class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGridView* view);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    DBGridReferenceNames& Names() const { return names_; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DBGridView* view_;
    mutable DBGridReferenceNames names_;
};

} // namespace arsenal::ui
