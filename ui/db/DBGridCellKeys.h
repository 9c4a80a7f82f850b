#pragma once
// The keys that open the current cell's editor and act in it, as they act in any line of such a
// field: on a date cell Ctrl+; (today), Ctrl+Shift+; (the time now) and Alt+Down (the calendar),
// on a cell that refers to another table's rows Alt+Down (the list of its rows). Internal to the
// grid.

namespace arsenal::ui {

class DBGridView;

void AttachCellKeys(DBGridView* view);

} // namespace arsenal::ui
