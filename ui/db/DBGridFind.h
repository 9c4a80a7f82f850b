#pragma once
// Finding a row from the grid, internal to the grid: a small box of its own (Ctrl+F) asks for a
// text and finds the next row (Enter, F3) or the previous one (Shift+F3) whose value in the
// grid's current column contains it, ignoring case and ё/е; the engine searches. What was not
// found, or that the search went on from the other end, is said in the box and in the grid's
// status line, never in an error box.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;

namespace arsenal::ui {

class DBGridView;
class DBGridStatus;

class DBGridFindBox : public QDialog {
public:
    // `find(backward)` searches for the box's text.
    DBGridFindBox(QWidget* window, std::function<void(bool)> find);

    // Shows the box in front with its text selected, naming the column searched.
    void Open(const QString& field);
    void SetField(const QString& field);
    void SetNote(const QString& note);

    QLineEdit* Line() const { return line_; }
    QString Field() const;
    QString Note() const;
    QPushButton* NextButton() const { return next_; }
    QPushButton* PreviousButton() const { return previous_; }

private:
    QLabel* field_;
    QLineEdit* line_;
    QPushButton* next_;
    QPushButton* previous_;
    QLabel* note_;
};

class DBGridFinder {
public:
    DBGridFinder(DBGridView* view, DBGridStatus* status);

    // Ctrl+F: the box, in front, for the current column.
    void OpenBox();
    // F3 and Shift+F3: the next or previous row with the last text; without one, the box.
    void FindAgain(bool backward);
    // Finds from the current row in the current column and says what came of it.
    void Find(const QString& text, bool backward);
    // The current column or the table changed: the open box names the column it will search.
    void FollowColumn();

    DBGridFindBox* Box() const { return box_; }
    const QString& LastText() const { return text_; }

private:
    QString CurrentFieldName() const;
    // The row found is scrolled where the open box does not hide its cell.
    void KeepClearOfBox();
    void Say(const QString& note);

    DBGridView* view_;
    DBGridStatus* status_;
    DBGridFindBox* box_ = nullptr;
    QString text_;
};

} // namespace arsenal::ui
