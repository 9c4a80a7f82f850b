#pragma once
// What the data-aware controls share: running a user's action through the application's
// handler guard, and the question asked before a row is deleted.

#include <QString>

#include <functional>

namespace arsenal::ui {

// Runs `action`; an error escaping it is shown by the application's default handler.
void RunGuarded(const std::function<void()>& action);

// Shows the message in the application's default error display now.
void ShowError(const QString& message);

// Shows the message in the application's default error display once the event being handled
// now is done: for a failure met while painting or while a change of the dataset is told, where
// no box may be raised.
void ReportLater(const QString& message);

// Asks "Delete record?" with OK and Cancel; true for OK.
bool ConfirmDeleteRecord();

} // namespace arsenal::ui
