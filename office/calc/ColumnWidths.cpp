/*
 * Turns the advance recorded for each column into a width by the font height of its top cell, and
 * sets it through the office's column collection.
 */
#include "office/calc/ColumnWidths.h"

#include "office/calc/TextWidth.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>

#include <algorithm>

namespace arsenal::office {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

void FitColumns(const Reference<css::sheet::XSpreadsheet>& sheet, const WrittenColumns& columns) {
    if (columns.empty()) {
        return;
    }
    Reference<css::table::XTableColumns> all =
        Reference<css::table::XColumnRowRange>(sheet, UNO_QUERY_THROW)->getColumns();
    for (const auto& [column, advance] : columns) {
        // Stays 10 if the extraction below fails, which leaves its target untouched.
        float points = 10;
        // Keys count from 1, the office from 0.
        Reference<css::beans::XPropertySet>(sheet->getCellByPosition(column - 1, 0), UNO_QUERY_THROW)
            ->getPropertyValue("CharHeight") >>= points;
        // Advance 5000 at 10 points: 5 * 10 * 35.278 * 1.1 + 300, rounded to 2240, before the cap.
        const sal_Int32 width = std::min(ColumnWidthFor(advance, points), kMaxFittedColumnWidth);
        Reference<css::beans::XPropertySet>(all->getByIndex(column - 1), UNO_QUERY_THROW)
            ->setPropertyValue("Width", Any(width));
    }
}

} // namespace arsenal::office
