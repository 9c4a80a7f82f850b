#pragma once
// What the data-aware controls share besides their base class: the question asked before a row
// is deleted, the report of a failure met where no box may be raised, and the windows' offer
// when the user starts to change rows that can only be read where they are. Their user actions
// run through arsenal::ui::RunGuarded (ui/Application.h).

#include "ui/Application.h"

#include <QString>

class TDataSet;

namespace arsenal::ui {

// Shows the message in the application's default error display once the event being handled
// now is done: for a failure met while painting or while a change of the dataset is told, where
// no box may be raised.
void ReportLater(const QString& message);

// Asks "Delete record?" with OK and Cancel; true for OK.
bool ConfirmDeleteRecord();

// What the windows offer in place of refusing a change of rows that can only be read (for an
// Access file: an editable copy to work in). Installed by the windows; none by default.
class ChangeOffer {
public:
    virtual ~ChangeOffer() = default;
    // Whether a change of this dataset's rows is met with the offer.
    virtual bool Applies(const TDataSet& ds) const = 0;
    // Asks; true when the rows can be changed now (the dataset may have been reconnected).
    // Throws when what was accepted failed.
    virtual bool Make(TDataSet& ds) = 0;
};

// Installs the offer (not owned; nullptr: none) and returns the previous one.
ChangeOffer* SetChangeOffer(ChangeOffer* offer);

// Whether the controls let the user start a change: the rows can be changed, or the offer applies.
bool MayChange(const TDataSet& ds);
// As the user starts a change: false when the offer was declined, and the change stops there;
// true otherwise, and the change goes on (to be refused as before where nothing was offered).
bool ReadyToChange(TDataSet& ds);

} // namespace arsenal::ui
