#pragma once
// What the data-aware controls share: running a user's action through the application's
// handler guard, and the question asked before a row is deleted.

#include <functional>

namespace arsenal::ui {

// Runs `action`; an error escaping it is shown by the application's default handler.
void RunGuarded(const std::function<void()>& action);

// Asks "Delete record?" with OK and Cancel; true for OK.
bool ConfirmDeleteRecord();

} // namespace arsenal::ui
