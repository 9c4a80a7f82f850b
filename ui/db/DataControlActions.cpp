#include "ui/db/DataControlActions.h"

#include "ui/Dialogs.h"

namespace arsenal::ui {

bool ConfirmDeleteRecord() {
    return CurrentDialogs().MessageBox(QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                                       MsgIcon::Confirmation, {MsgButton::OK, MsgButton::Cancel},
                                       MsgButton::OK) == MsgButton::OK;
}

} // namespace arsenal::ui
