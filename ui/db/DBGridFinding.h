#pragma once
// What the grid offers for finding rows, internal to the grid: a click on a column's header sorts
// by it (again: the other way), with the header's sort mark showing the dataset's order; the keys
// and the context menu (DBGridMenu) for sorting, finding, filtering by the current cell, lifting
// the filter and copying the cell; and the status line with the position, the count and the
// filter. All of it acts on the dataset, so every grid on it shows the same.
//
//   Ctrl+Shift+Up / Ctrl+Shift+Down   sort by the current column, ascending / descending
//   Ctrl+F, F3, Shift+F3              find, find the next, find the previous
//   Ctrl+Shift+F                      show only the rows with the current cell's value
//   Ctrl+Shift+L                      lift the filter
//   Ctrl+C                            copy the current cell's text
//   Shift+F10 (and the menu key)      the context menu of the current cell
//
// Sorting, Ctrl+F, the filter and lifting it work anywhere in the grid's window while it is the
// window's only grid: the focus stays where the clerk's last click left it (the radio button that
// chose the table, an OK button), and there is one current cell they can mean. In a window of
// several grids each keeps its keys to itself, so that no key is claimed twice. F3 and Shift+F3
// are the grid's and the find box's own (the box, a tool window, would find them claimed twice),
// and Ctrl+C the grid's.

#include <QObject>

#include <memory>

class QAction;
class QEvent;
class QMenu;
class QPoint;
class QWidget;
class TDBGrid;
class TDataSet;
class TField;

namespace arsenal::ui {

class DBGridFinder;
class DBGridStatus;
class DBGridView;

class DBGridFinding : public QObject {
public:
    explicit DBGridFinding(DBGridView* view);
    ~DBGridFinding() override;

    // The dataset opened, closed, moved or changed: the status line and the sort mark follow.
    void Follow();
    // The grid's font changed: the status line takes it, regular and no higher than the scroll
    // bar beside it.
    void FitStatusFont();

    DBGridStatus* Status() const { return status_; }
    DBGridFinder& Finder() const { return *finder_; }

    // The commands the keys, the header and the menu run; errors go to the default error display.
    void Sort(int column, bool descending);
    void SortTheTablesWay();
    void FilterByCell();
    void Lift();
    void CopyCell();

    // The context menu for the current cell, each action with its key.
    std::unique_ptr<QMenu> MakeMenu();

    QAction* SortUpAction() const { return sortUp_; }
    QAction* SortDownAction() const { return sortDown_; }
    QAction* FindAction() const { return find_; }
    QAction* FindNextAction() const { return findNext_; }
    QAction* FindPreviousAction() const { return findPrevious_; }
    QAction* FilterAction() const { return filter_; }
    QAction* LiftAction() const { return lift_; }
    QAction* CopyAction() const { return copy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the keys of every grid in `window` the window or keeps them to their grid.
    static void FitKeysToWindow(const QWidget* window);
    TDataSet* DataSet() const;
    int CurrentColumn() const;
    const TField* FieldOf(int column) const;
    // The menu for the cell at `at` (the viewport's), which becomes the current one.
    void ShowMenuAt(const QPoint& at);
    void HeaderClicked(int column);
    void ShowSortMark();
    QAction* AddAction(const QString& text, const QKeySequence& key, void (DBGridFinding::*run)());

    DBGridView* view_;
    DBGridStatus* status_;
    std::unique_ptr<DBGridFinder> finder_;
    QAction* sortUp_;
    QAction* sortDown_;
    QAction* find_;
    QAction* findNext_;
    QAction* findPrevious_;
    QAction* filter_;
    QAction* lift_;
    QAction* copy_;
};

} // namespace arsenal::ui
