#pragma once
// What every data-aware control (grid, navigator bar, field edit) has: a data link of its own
// kind, through which it follows the dataset of its data source, and the DataSource property
// read and set through that link.

#include "ui/Control.h"

#include <memory>

class TDataLink;
class TDataSource;
class TForm;

class TDataControl : public TControl {
public:
    ~TDataControl() override;

    TDataSource* DataSource() const;
    // Follows `source` from now on and shows what its dataset holds. A failure of the control's
    // link while the dataset is opened to it (a field edit's missing field) is thrown.
    void SetDataSource(TDataSource* source);

    // Takes the keyboard focus where typing goes into the current row (a grid: the row's first
    // cell that can be changed; a field edit: itself); false when the control has no such place.
    virtual bool FocusForTyping() { return false; }

protected:
    // `link` is the control's own; it lets go of its data source quietly when the control goes.
    TDataControl(TComponent* owner, QWidget* widget, std::unique_ptr<TDataLink> link);
    TDataLink* DataLink() const { return link_.get(); }
    // The data source has changed: show what the new one holds.
    virtual void DataSourceChanged() = 0;

private:
    std::unique_ptr<TDataLink> link_;
};

namespace arsenal::ui {

// Puts the focus where typing goes into the current row of `source` in the window of `near`: the
// first control bound to that source in tab order that has such a place (a grid before the field
// edits that follow it). Returns whether one took the focus.
bool FocusRowEntry(const TControl& near, const TDataSource* source);

// Writes into the current row of `source` what its controls hold typed and not written yet (the box
// being typed in), as storing the row does first. A value the field refuses is thrown.
void WritePendingText(TDataSource* source);

// While a row of `source` is being edited or inserted, Enter from a control of `form` that is no
// button and keeps no Enter (a radio button) stores the row, as the navigator does, in place of
// the window's default button, whose action may close the table and drop the row.
void PostRowOnEnter(TForm& form, TDataSource* source);

} // namespace arsenal::ui
