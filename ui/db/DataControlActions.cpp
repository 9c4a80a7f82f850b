#include "ui/db/DataControlActions.h"

#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QDebug>

#include <exception>

namespace arsenal::ui {

void RunGuarded(const std::function<void()>& action) {
    if (Application) {
        Application->Guard(action);
        return;
    }
    // Without an application there is nobody to show the error; it must not unwind through Qt.
    try {
        action();
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

bool ConfirmDeleteRecord() {
    return CurrentDialogs().MessageBox(QStringLiteral("Удаление"), QStringLiteral("Delete record?"),
                                       MsgIcon::Confirmation, {MsgButton::OK, MsgButton::Cancel},
                                       MsgButton::OK) == MsgButton::OK;
}

} // namespace arsenal::ui
