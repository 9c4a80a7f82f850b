/*
 * Ties a control to a data source through the link it owns, and works across the controls of one
 * source. The dataset's state is read afresh at each call, and it decides whether typed text is
 * written and whether Enter posts.
 */
#include "ui/db/DataControl.h"

#include "data/DataSet.h"
#include "data/DataSource.h"
#include "ui/Application.h"
#include "ui/Form.h"

TDataControl::TDataControl(TComponent* owner, QWidget* widget, std::unique_ptr<TDataLink> link)
    : TControl(owner, widget), link_(std::move(link)) {}

TDataControl::~TDataControl() = default;

TDataSource* TDataControl::DataSource() const {
    return link_->DataSource();
}

void TDataControl::SetDataSource(TDataSource* source) {
    link_->SetDataSource(source);
    // Skipped when the link throws above, so the control is not refreshed then.
    DataSourceChanged();
}

void arsenal::ui::WritePendingText(TDataSource* source) {
    const TDataSet* ds = source ? source->DataSet() : nullptr;
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert)) {
        return;
    }
    // A refused value is kept here and thrown only once NotifyLinks has returned.
    std::exception_ptr first;
    NotifyLinks(
        source, [](TDataLink& link) { link.UpdateData(); }, first);
    if (first) {
        std::rethrow_exception(first);
    }
}

bool arsenal::ui::FocusRowEntry(const TControl& near, const TDataSource* source) {
    const TForm* form = near.ParentForm();
    if (!form || !source) {
        return false;
    }
    for (TControl* control : form->TabOrderList()) {
        auto* data = dynamic_cast<TDataControl*>(control);
        // FocusForTyping comes last because it moves the focus; a false from it lets the search go
        // on to the next control.
        if (data && data->DataSource() == source && data->CanFocus() && data->FocusForTyping()) {
            return true;
        }
    }
    return false;
}

void arsenal::ui::PostRowOnEnter(TForm& form, TDataSource* source) {
    const auto editing = [source] {
        const TDataSet* ds = source->DataSet();
        return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    };
    form.SetEnterRule(editing, [source, editing] {
        // Tested again when the rule acts, as the row may have been posted or cancelled since the
        // form asked.
        if (editing()) {
            RunGuarded([source] { source->DataSet()->Post(); });
        }
    });
}
