#pragma once
// Stored-layout classes of the non-visual data components: TADOTable, TADODataSet and
// TDataSource (whose DataSet names a dataset of the same layout, e.g. DataSet = ADOTable1).

namespace arsenal::ui {

// Registers the three classes once; the data-aware controls call it, so any layout that can
// hold them knows the components they bind to.
void RegisterDataComponents();

} // namespace arsenal::ui
