#pragma once
// The stored-layout classes of the data-aware layer: the data-aware controls (TDBGrid,
// TDBNavigator, TDBEdit) and the data components they bind to (TADOTable, TADODataSet and
// TDataSource, whose DataSet names a dataset of the same layout, e.g. DataSet = ADOTable1).

namespace arsenal::ui {

// Puts the six classes into the registry; called once at start-up, before any window.
void RegisterDataClasses();

} // namespace arsenal::ui
