#pragma once
// The keys of a date field's line, as in the desktop database the firm used: Ctrl+; puts today's
// date where the cursor is, Ctrl+Shift+; the time now (after today's date when the line holds no
// date yet), and Alt+Down opens a calendar whose chosen day takes the place of the line's date,
// keeping its time. The text changes as typing changes it, so that it is written into the field as
// typed text is.

#include <functional>

class QLineEdit;
class QWidget;

namespace arsenal::ui {

// The keys act while `owner` has the focus, on the line `line` gives at that moment: the owner
// itself, or a grid's cell editor it opens; nullptr where the keys do not apply.
void AttachDateKeys(QWidget* owner, std::function<QLineEdit*()> line);

} // namespace arsenal::ui
