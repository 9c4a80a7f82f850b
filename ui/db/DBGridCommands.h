#pragma once
// What the grid's header, keys and context menu do to the dataset, and how the grid tells what it
// shows: sorting by a column, a filter by a cell's value and lifting it, the position and count of
// the current row, and the filter in words. Every grid on the same dataset shows the same order,
// filter and current row, since these live in the dataset.

#include <QString>

class TDataSet;
class TField;

namespace arsenal::ui {

// Orders the rows by the field alone, ascending or descending; the current row stays current.
void SortBy(TDataSet& ds, const TField& field, bool descending);
// The table's own order again.
void Unsort(TDataSet& ds);
// Whether the rows are ordered by the field first, and which way (false when they are not).
bool SortedBy(const TDataSet& ds, const TField& field, bool* descending);
// What a click on the field's header asks for: descending when the rows are ascending by it now,
// ascending otherwise.
bool ClickSortsDescending(const TDataSet& ds, const TField& field);

// Adds "the field holds the current row's value" (an empty value: "is empty") to the filter, in
// place of a condition of the filter on the same field, and keeps the current row.
void FilterByCurrentValue(TDataSet& ds, const TField& field);
// Shows every row again, keeping the current one.
void LiftFilter(TDataSet& ds);
bool FilterOn(const TDataSet& ds);

// "FIO содержит «петр», Date_put пусто"; empty when no filter is on.
QString DescribeFilter(const TDataSet& ds);
// "Запись 17 из 1 000 000", "Записей нет", "Новая запись (записей: 3)"; empty for a closed dataset.
QString DescribePosition(const TDataSet& ds);
// The current row's value in the field as the grid shows it.
QString CurrentText(const TDataSet& ds, const TField& field);

} // namespace arsenal::ui
