#include "ui/db/DBGridDelegate.h"

#include "data/Field.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"

#include <QLineEdit>

namespace arsenal::ui {

DBGridDelegate::DBGridDelegate(DBGridView* view) : QStyledItemDelegate(view), view_(view) {}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const TField* field = view_->Model()->Field(index.column());
    if (field && field->Size() > 0) {
        editor->setMaxLength(field->Size());
    }
    view_->EditorCreated(editor);
    return editor;
}

void DBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // A change elsewhere in the row must not overwrite what the user is typing.
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && line->isModified()) {
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

} // namespace arsenal::ui
