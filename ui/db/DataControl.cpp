/*
 * Joins a control to the data link it owns; SetDataSource updates the link before calling
 * DataSourceChanged, so overrides work with the new source.
 */
#include "ui/db/DataControl.h"

#include "data/DataSource.h"

TDataControl::TDataControl(TComponent* owner, QWidget* widget, std::unique_ptr<TDataLink> link)
    : TControl(owner, widget), link_(std::move(link)) {}

TDataControl::~TDataControl() = default;

TDataSource* TDataControl::DataSource() const {
    return link_->DataSource();
}

void TDataControl::SetDataSource(TDataSource* source) {
    link_->SetDataSource(source);
    DataSourceChanged();
}
