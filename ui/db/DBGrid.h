#pragma once
// The data grid: a table view over the dataset of its data source. One column per field of the
// open dataset, headed by the field name in the title font; on the left an indicator column
// marks the current row (browsing, editing or inserting). The grid's current row is the
// dataset's: moving in the grid moves the dataset, and a move made elsewhere shows here.
//
// Editing in place: typing or F2 opens the cell editor and puts the row into editing; Enter
// writes the cell, and Enter with no cell open posts the row; Escape closes the editor, and a
// second Escape cancels the row; moving to
// another row posts a changed row and abandons an untouched new one; Down on the last row
// appends a new row, Insert inserts one, Ctrl+Delete deletes the row after a question. The grid
// keeps Enter for itself. Errors of these actions go to the application's default handler.
//
// Finding rows (DBGridFinding.h): a click on a column's header sorts by it, a second the other
// way; Ctrl+F finds, F3 and Shift+F3 find again; Ctrl+Shift+F shows only the rows with the
// current cell's value and Ctrl+Shift+L all of them again; the context menu offers these. The
// status line beside the horizontal scroll bar tells the current row, the count and the filter.

#include "ui/db/DataControl.h"

#include <memory>

class QTableView;

namespace arsenal::ui {
class RowMarker;
class DBGridFinding;
class DBGridModel;
class DBGridView;
} // namespace arsenal::ui

class TDBGrid : public TDataControl {
public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    // The font of the column titles; it follows the grid's font until set.
    TFont TitleFont() const;
    void SetTitleFont(const TFont& font);
    bool ParentTitleFont() const { return !ownTitleFont_; }

    bool KeepsEnter() const override { return true; }
    // The current row's first cell that can be changed becomes the current cell, with the focus.
    bool FocusForTyping() override;

    QTableView* View() const;
    arsenal::ui::DBGridModel* Model() const { return model_; }
    // How rows stand out (DBGridRowMarks.h); nullptr: none do.
    void SetRowMarker(std::shared_ptr<const arsenal::ui::RowMarker> marker);
    // Sorting, finding, filtering, the status line and the context menu (DBGridFinding.h).
    arsenal::ui::DBGridFinding* Finding() const { return finding_; }
    // The name drawn beside the number of a cell that refers to another table's row (the
    // employee's beside Kontrol.ID_S); empty when nothing is drawn there.
    QString NameBeside(int row, int column) const;

protected:
    void FontChanged() override;
    void DataSourceChanged() override;

private:
    class Link;
    friend class Link;
    friend class arsenal::ui::DBGridView;
    // Whether the grid shows the dataset now; a hidden grid drops its rows until it is shown.
    bool Following();
    void Shown();
    void DataSetOpenedOrClosed();
    void DataSetRowsChanged();
    void DataSetMoved();
    void EditingChanged();
    // Writes the open cell editor's text into the field; throws when the field refuses it.
    void WriteEditor();
    // Puts the view's current cell on the dataset's current row, in the column it was in, or in
    // `column` when the view has none (after its rows were laid out again).
    void SyncCurrent(int column = 0);
    // Puts the current row into editing through the data source; whether it is editing now.
    bool StartEdit();
    void SizeColumns();
    void ApplyTitleFont();

    arsenal::ui::DBGridModel* model_ = nullptr;
    arsenal::ui::DBGridView* view_ = nullptr;
    arsenal::ui::DBGridFinding* finding_ = nullptr;
    TFont titleFont_;
    bool ownTitleFont_ = false;
    bool stale_ = false;
};
