/*
 * Acts on keys pressed while no cell is open: the current cell's field decides whether a key
 * applies, the cell's editor is opened, and the action is carried out in that editor. Date keys
 * come through the event filter and the drop-down key through its callback.
 */
#include "ui/db/DBGridCellKeys.h"

#include "data/Field.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"
#include "ui/db/DateEntry.h"
#include "ui/db/ReferencePicker.h"

#include <QKeyEvent>

namespace arsenal::ui {

namespace {

enum class CellKind { Other, Date, Reference };

CellKind KindOf(const DBGridView& view) {
    const int column = view.currentIndex().column();
    const TField* field = view.Model()->Field(column);
    if (!field) {
        return CellKind::Other;
    }
    // Dates are tested before references, the order in which DBGridDelegate::createEditor equips
    // its editors, so a Reference cell's editor is one that was given a picker.
    if (field->DataType() == ftDateTime) {
        return CellKind::Date;
    }
    return view.Model()->Reference(column) ? CellKind::Reference : CellKind::Other;
}

// The current cell's editor, opened as F2 opens it; nullptr when the cell cannot be edited.
QLineEdit* OpenEditor(DBGridView& view) {
    if (!view.Editor()) {
        // The base reference reaches QAbstractItemView's public one-argument edit, whatever
        // overloads the derived view declares.
        static_cast<QAbstractItemView&>(view).edit(view.currentIndex());
    }
    return view.Editor();
}

// The date keys reach the view as key presses while no cell is open.
class CellKeys : public QObject {
public:
    explicit CellKeys(DBGridView* view) : QObject(view), view_(view) {
        view->installEventFilter(this);
        OnDropDownKey(view, this, [this] {
            const CellKind kind = KindOf(*view_);
            QLineEdit* editor = kind == CellKind::Other ? nullptr : OpenEditor(*view_);
            if (!editor) {
                return;
            }
            if (kind == CellKind::Date) {
                OpenCalendar(*editor);
            } else if (ReferencePicker* picker = ReferencePicker::Of(editor)) {
                picker->ShowList();
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const DateKey key = DateKeyOf(*static_cast<QKeyEvent*>(event));
        if (key == DateKey::None || KindOf(*view_) != CellKind::Date) {
            return false;
        }
        if (QLineEdit* editor = OpenEditor(*view_)) {
            key == DateKey::Today ? PutToday(*editor) : PutTimeNow(*editor);
        }
        // Consumed even when no editor opened, so the view does not handle the key as well.
        return true;
    }

private:
    DBGridView* view_;
};

} // namespace

void AttachCellKeys(DBGridView* view) {
    // The view is the parent and deletes the object.
    new CellKeys(view);
}

} // namespace arsenal::ui
