#pragma once
// The keys of a date field's line, as in the desktop database the firm used: Ctrl+; puts today's
// date where the cursor is, Ctrl+Shift+; the time now (after today's date when the line holds no
// date yet), and Alt+Down opens a calendar whose chosen day takes the place of the line's date,
// keeping its time. The text changes as typing changes it, so that it is written into the field as
// typed text is.

#include <QKeySequence>
#include <QList>

class QLineEdit;
class QObject;

namespace arsenal::ui {

// Gives `line` the keys; they go with the object returned (a child of the line), or with the line.
QObject* AttachDateKeys(QLineEdit* line);

// What each key does to a line.
void PutToday(QLineEdit& line);
void PutTimeNow(QLineEdit& line);
void OpenCalendar(QLineEdit& line);

// The keys, for a control that passes them on to the line it opens (the grid's cell editor).
QList<QKeySequence> TodayKeys();
QList<QKeySequence> TimeNowKeys();
QList<QKeySequence> DropDownKeys();

} // namespace arsenal::ui
