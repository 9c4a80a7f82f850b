#pragma once
// Keys and clicks as the user gives them, for every suite that drives real windows. QTest names
// keys only for ASCII; any other letter arrives as the text of a key the keyboard layout does not
// name, as it does from a Russian layout.

#include <QString>
#include <Qt>

class QLineEdit;
class QWidget;
class TControl;
class TDBEdit;
class TDBGrid;

namespace arsenal::test {

// Types `text` into `widget`, a press and a release for each character.
void TypeInto(QWidget* widget, const QString& text);
// The same, each key to the widget that has the focus when it comes: the first key typed into a
// grid opens the cell's editor, which takes the keys after it.
void Type(const QString& text);
// A key to the widget that has the focus. The views' reactions to it that are queued have run on
// return, as they have between two keys of a user.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Replaces the whole text of the line: select all, type.
void ReplaceText(QLineEdit* line, const QString& text);

// A click of the left mouse button on the control.
void Click(TControl* control);
// Clicks the field edit box, which takes the focus, and types `text` where the cursor is.
void TypeInBox(TDBEdit* edit, const QString& text);
// Clicks the field edit box and replaces its whole text with `text`.
void ReplaceInBox(TDBEdit* edit, const QString& text);
// Gives the grid the focus and waits until it has it.
void FocusGrid(TDBGrid* grid);
// A click of the left mouse button on the title of the grid's column.
void ClickColumnTitle(TDBGrid* grid, int column);

} // namespace arsenal::test
