/*
 * Holds what the controls share around a change of rows: late error reports, the delete question
 * and the installed change offer. MayChange asks whether a change can start, and ReadyToChange
 * then makes the offer if one is needed.
 */
#include "ui/db/DataControlActions.h"

#include "data/DataSet.h"
#include "data/Waiting.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QTimer>

namespace arsenal::ui {

namespace {

// Not owned: whoever installs an offer must replace it before destroying it.
ChangeOffer* changeOffer = nullptr;

// A box raised while the windows wait for a server would wait itself, for input held back.
void ShowWhenNotWaiting(const QString& message) {
    // Looks again every 50 ms until the wait is over; the lambda carries its own copy of the text.
    if (data::Waiting()) {
        QTimer::singleShot(50, QCoreApplication::instance(), [message] { ShowWhenNotWaiting(message); });
        return;
    }
    ShowError(message);
}

} // namespace

void ReportLater(const QString& message) {
    QCoreApplication* events = QCoreApplication::instance();
    // Without an application object there is no event loop to run a timer.
    if (!events) {
        ShowError(message);
        return;
    }
    QTimer::singleShot(0, events, [message] { ShowWhenNotWaiting(message); });
}

bool ConfirmDeleteRecord() {
    return CurrentDialogs().MessageBox(QStringLiteral("Удаление"), QStringLiteral("Delete record?"),
                                       MsgIcon::Confirmation, {MsgButton::OK, MsgButton::Cancel},
                                       MsgButton::OK) == MsgButton::OK;
}

ChangeOffer* SetChangeOffer(ChangeOffer* offer) {
    ChangeOffer* previous = changeOffer;
    changeOffer = offer;
    return previous;
}

bool MayChange(const TDataSet& ds) {
    return ds.CanModify() || (changeOffer && changeOffer->Applies(ds));
}

// Not the same test as MayChange: for read-only rows with no offer that one gives false, this one
// true.
bool ReadyToChange(TDataSet& ds) {
    if (ds.CanModify() || !changeOffer || !changeOffer->Applies(ds)) {
        return true;
    }
    return changeOffer->Make(ds);
}

} // namespace arsenal::ui
