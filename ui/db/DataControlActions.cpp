/*
 * Decides whether a control may start changing rows, and raises the boxes the controls share.
 * MayChange only tests, while ReadyToChange may ask the user through the installed offer. Both
 * read one shared pointer.
 */
#include "ui/db/DataControlActions.h"

#include "data/DataSet.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QTimer>

namespace arsenal::ui {

namespace {
ChangeOffer* changeOffer = nullptr;
}

void ReportLater(const QString& message) {
    // With no application object there is no event loop to wait for, so the box comes at once.
    QCoreApplication* events = QCoreApplication::instance();
    if (!events) {
        ShowError(message);
        return;
    }
    QTimer::singleShot(0, events, [message] { ShowError(message); });
}

bool ConfirmDeleteRecord() {
    return CurrentDialogs().MessageBox(QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                                       MsgIcon::Confirmation, {MsgButton::OK, MsgButton::Cancel},
                                       MsgButton::OK) == MsgButton::OK;
}

// The offer must outlive its installation, as only its pointer is kept.
ChangeOffer* SetChangeOffer(ChangeOffer* offer) {
    ChangeOffer* previous = changeOffer;
    changeOffer = offer;
    return previous;
}

bool MayChange(const TDataSet& ds) {
    return ds.CanModify() || (changeOffer && changeOffer->Applies(ds));
}

bool ReadyToChange(TDataSet& ds) {
    if (ds.CanModify() || !changeOffer || !changeOffer->Applies(ds)) {
        return true;
    }
    return changeOffer->Make(ds);
}

} // namespace arsenal::ui
