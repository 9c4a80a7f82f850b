#include "ui/db/DBGridCellKeys.h"

#include "data/Field.h"
#include "ui/db/DBGridModel.h"
#include "ui/db/DBGridView.h"
#include "ui/db/DateEntry.h"
#include "ui/db/ReferencePicker.h"

#include <QAction>

#include <functional>

namespace arsenal::ui {

namespace {

enum class CellKind { Other, Date, Reference };

CellKind KindOf(const DBGridView& view) {
    const int column = view.currentIndex().column();
    const TField* field = view.Model()->Field(column);
    if (!field) {
        return CellKind::Other;
    }
    if (field->DataType() == ftDateTime) {
        return CellKind::Date;
    }
    return view.Model()->Reference(column) ? CellKind::Reference : CellKind::Other;
}

// The current cell's editor, opened as F2 opens it; nullptr when the cell cannot be edited.
QLineEdit* OpenEditor(DBGridView& view) {
    if (!view.Editor()) {
        static_cast<QAbstractItemView&>(view).edit(view.currentIndex());
    }
    return view.Editor();
}

void AddKey(DBGridView* view, const QList<QKeySequence>& keys, std::function<void(CellKind, QLineEdit&)> act) {
    auto* action = new QAction(view);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, view, [view, act] {
        const CellKind kind = KindOf(*view);
        if (kind == CellKind::Other) {
            return;
        }
        if (QLineEdit* editor = OpenEditor(*view)) {
            act(kind, *editor);
        }
    });
    view->addAction(action);
}

} // namespace

void AttachCellKeys(DBGridView* view) {
    AddKey(view, TodayKeys(), [](CellKind kind, QLineEdit& editor) {
        if (kind == CellKind::Date) {
            PutToday(editor);
        }
    });
    AddKey(view, TimeNowKeys(), [](CellKind kind, QLineEdit& editor) {
        if (kind == CellKind::Date) {
            PutTimeNow(editor);
        }
    });
    AddKey(view, DropDownKeys(), [](CellKind kind, QLineEdit& editor) {
        if (kind == CellKind::Date) {
            OpenCalendar(editor);
        } else if (ReferencePicker* picker = ReferencePicker::Of(&editor)) {
            picker->ShowList();
        }
    });
}

} // namespace arsenal::ui
