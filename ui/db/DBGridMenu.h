#pragma once
// The grid's context menu, internal to the grid: the finding actions of DBGridFinding for the
// current cell, with their keys, in Russian.

#include <QMenu>

#include <memory>

class TDataSet;
class TField;

namespace arsenal::ui {

class DBGridFinding;

// Sort up, sort down (and the table's own order, when sorted), find, find next and previous,
// filter by the cell's value, lift the filter, copy the cell. `field` is the current cell's.
std::unique_ptr<QMenu> BuildGridMenu(DBGridFinding& finding, const TDataSet* ds, const TField* field);

} // namespace arsenal::ui
