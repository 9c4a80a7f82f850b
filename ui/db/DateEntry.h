#pragma once
// The keys of a date field's line, as in the desktop database the firm used: Ctrl+; puts today's
// date where the cursor is, Ctrl+Shift+; the time now (after today's date when the line holds no
// date yet, in place of the line's time when it has one), and Alt+Down opens a calendar whose chosen day takes the
// place of the line's date, keeping its time. The text changes as typing changes it, so that it is written into the
// field as typed text is.

#include <QKeySequence>
#include <QList>

class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace arsenal::ui {

// Gives `line` the keys; they go with the object returned (a child of the line), or with the line.
QObject* AttachDateKeys(QLineEdit* line);

// Which of the date keys a key press is: Ctrl with the key of ";" is today, with Shift as well
// (":" on most layouts) the time now. Where the layout gives that key another letter (ж on a
// Russian one), the key is known by its place on a PC keyboard.
enum class DateKey { None, Today, TimeNow };
DateKey DateKeyOf(const QKeyEvent& event);
// What each key does to a line.
void PutToday(QLineEdit& line);
void PutTimeNow(QLineEdit& line);
void OpenCalendar(QLineEdit& line);

// Alt+Down in `widget` runs `act`; it goes with `owner`. Alt+Down opens the calendar of a date
// field and the list of a field that refers to other rows.
void OnDropDownKey(QWidget* widget, QObject* owner, std::function<void()> act);
// Moves `dropDown` (a window of its own, sized already) under `line`, or above it where the screen
// has no room below, and left as far as the screen's right edge needs: shown whole.
void PlaceDropDown(QWidget& dropDown, const QWidget& line);

} // namespace arsenal::ui
