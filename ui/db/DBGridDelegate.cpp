#include "ui/db/DBGridDelegate.h"

#include "data/Field.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"
#include "ui/db/DateEntry.h"
#include "ui/db/ReferencePicker.h"

#include <QKeyEvent>
#include <QPainter>

#include <QLineEdit>

#include <algorithm>

namespace arsenal::ui {

namespace {
// QLineEdit's own limit, which would cut a longer value.
constexpr int kLineEditMaxLength = 32767;
} // namespace

DBGridDelegate::DBGridDelegate(DBGridView* view) : QStyledItemDelegate(view), view_(view), names_(view) {}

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
        AttachDateKeys(editor);
    } else if (std::shared_ptr<data::ReferenceLookup> lookup = view_->Model()->Reference(index.column())) {
        // A row taken from the list is written at once, and the next cell is current.
        DBGridView* view = view_;
        new ReferencePicker(
            editor, std::move(lookup), [view] { view->CommitAndMoveOn(); }, ReferencePicker::Keys::FromOwner);
    }
    view_->EditorCreated(editor);
    return editor;
}

bool DBGridDelegate::eventFilter(QObject* object, QEvent* event) {
    // The list of the editor's rows has the keys first: Enter takes a row there, not the text.
    if (event->type() == QEvent::KeyPress) {
        if (ReferencePicker* picker = ReferencePicker::Of(qobject_cast<QLineEdit*>(object));
            picker && picker->Key(*static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void DBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<ReferenceName> name = names_.NameOf(index);
    if (!name) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The number on the left, as typed; the name after it, told apart by its grey italics.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStyle* style = view_->style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view_);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view_);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    const int gap = cell.fontMetrics.horizontalAdvance(QStringLiteral("  "));
    const QRect room = text.adjusted(margin + cell.fontMetrics.horizontalAdvance(cell.text) + gap, 0, -margin, 0);
    if (room.width() <= 0) {
        return;
    }
    QFont font = cell.font;
    font.setItalic(true);
    const bool selected = cell.state & QStyle::State_Selected;
    QColor ink = cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Greyed on paper; on the selection's darker colour a greyed ink would hardly read, and the
    // italics alone tell the name apart.
    if (!selected) {
        ink.setAlphaF(0.55);
    }
    if (name->missing) {
        ink = selected ? cell.palette.color(QPalette::HighlightedText) : QColor(0xb0, 0x20, 0x20);
    }
    painter->save();
    painter->setFont(font);
    painter->setPen(ink);
    painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(name->text, Qt::ElideRight, room.width()));
    painter->restore();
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
