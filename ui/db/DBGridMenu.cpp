/*
 * Builds the grid's context menu out of the actions DBGridFinding already owns, so an entry and
 * its key are one object. Each build rewords the sort and filter actions for the current field and
 * value, and sets the check marks from the dataset's order. The caller owns the menu, but not the
 * shared actions in it.
 */
#include "ui/db/DBGridMenu.h"

#include "ui/db/DBGridCommands.h"
#include "ui/db/DBGridFinding.h"

#include "data/DataSet.h"

#include <QAction>
#include <QFontMetrics>

namespace arsenal::ui {

namespace {

// A value in the menu's words: quoted, and cut where it would make the menu wider than a screen.
constexpr int kShownValueChars = 40;

// A text of 40 characters is shown whole; one of 41 becomes its first 39 and an ellipsis, again
// 40.
QString ShownValue(const QString& text) {
    const QString shown = text.size() > kShownValueChars ? text.left(kShownValueChars - 1) + QStringLiteral("…") : text;
    return QStringLiteral("«%1»").arg(shown);
}

} // namespace

std::unique_ptr<QMenu> BuildGridMenu(DBGridFinding& finding, const TDataSet* ds, const TField* field) {
    auto menu = std::make_unique<QMenu>();
    const QString name = field ? QString::fromStdString(field->FieldName()) : QString();
    bool descending = false;
    const bool sorted = ds && field && SortedBy(*ds, *field, &descending);
    finding.SortUpAction()->setText(field ? QStringLiteral("Сортировать по возрастанию (%1)").arg(name)
                                          : QStringLiteral("Сортировать по возрастанию"));
    finding.SortDownAction()->setText(field ? QStringLiteral("Сортировать по убыванию (%1)").arg(name)
                                            : QStringLiteral("Сортировать по убыванию"));
    // Triggering a checkable action flips its check by itself, so both are set anew from the
    // dataset at each build.
    finding.SortUpAction()->setCheckable(true);
    finding.SortDownAction()->setCheckable(true);
    finding.SortUpAction()->setChecked(sorted && !descending);
    finding.SortDownAction()->setChecked(sorted && descending);
    menu->addAction(finding.SortUpAction());
    menu->addAction(finding.SortDownAction());
    // This entry belongs to the menu and goes with it, unlike the shared actions.
    if (ds && !ds->Order().empty()) {
        QAction* own = menu->addAction(QStringLiteral("Исходный порядок строк"));
        QObject::connect(own, &QAction::triggered, &finding, [&finding] { finding.SortTheTablesWay(); });
    }
    menu->addSeparator();
    menu->addAction(finding.FindAction());
    menu->addAction(finding.FindNextAction());
    menu->addAction(finding.FindPreviousAction());
    menu->addSeparator();
    if (ds && field && ds->ViewRow() >= 0) {
        const QString value = CurrentText(*ds, *field);
        // Both arguments go into one arg call: a value that itself contains %1 is then not taken
        // for a place to fill.
        finding.FilterAction()->setText(
            value.isEmpty() ? QStringLiteral("Только строки, где %1 пусто").arg(name)
                            : QStringLiteral("Только строки, где %1 = %2").arg(name, ShownValue(value)));
    } else {
        finding.FilterAction()->setText(QStringLiteral("Фильтр по значению"));
    }
    menu->addAction(finding.FilterAction());
    menu->addAction(finding.LiftAction());
    menu->addSeparator();
    menu->addAction(finding.CopyAction());
    return menu;
}

} // namespace arsenal::ui
