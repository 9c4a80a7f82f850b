#pragma once
// What the data-aware controls share besides their base class: the question asked before a row
// is deleted. Their user actions run through arsenal::ui::RunGuarded (ui/Application.h).

#include "ui/Application.h"

namespace arsenal::ui {

// Asks "Delete record?" with OK and Cancel; true for OK.
bool ConfirmDeleteRecord();

} // namespace arsenal::ui
