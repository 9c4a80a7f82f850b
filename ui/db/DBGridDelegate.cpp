#include "ui/db/DBGridDelegate.h"

#include "data/Field.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"
#include "ui/db/DateEntry.h"

#include <QLineEdit>

#include <algorithm>

namespace arsenal::ui {

namespace {
// QLineEdit's own limit, which would cut a longer value.
constexpr int kLineEditMaxLength = 32767;
} // namespace

DBGridDelegate::DBGridDelegate(DBGridView* view) : QStyledItemDelegate(view), view_(view) {}

void DBGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Every character is at least a pixel wide: what is past the cell's width is never drawn, and
    // the text cut here is still wider than the cell, so the style marks the cut with an ellipsis.
    const int room = option->rect.width() + 1;
    if (option->rect.width() > 0 && option->text.size() > room) {
        option->text.truncate(option->text.at(room - 1).isHighSurrogate() ? room - 1 : room);
    }
    if (view_->Model()->RowUnreadable(index.row())) {
        option->font.setItalic(true);
        option->fontMetrics = QFontMetrics(option->font);
        // Light hatching under dark text: marked as not read, and still legible.
        option->backgroundBrush = QBrush(option->palette.color(QPalette::Mid).lighter(125), Qt::BDiagPattern);
    }
}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const TField* field = view_->Model()->Field(index.column());
    if (field && field->DataType() == ftDateTime) {
        AttachDateKeys(editor, [editor] { return editor; });
    }
    view_->EditorCreated(editor);
    return editor;
}

void DBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // A change elsewhere in the row must not overwrite what the user is typing.
    if (line->isModified()) {
        return;
    }
    // A text field takes no more characters than its size, but a stored value longer than that
    // (other tools write such values) is shown whole, never cut.
    const QString text = index.data(Qt::EditRole).toString();
    const TField* field = view_->Model()->Field(index.column());
    const int size = field && field->Size() > 0 ? field->Size() : kLineEditMaxLength;
    line->setMaxLength(std::max(size, static_cast<int>(text.size())));
    line->setText(text);
}

} // namespace arsenal::ui
