#pragma once
// The report's columns as wide as the text written into them needs, up to a cap, so that a long
// address does not make a column wider than a screen. The width is reckoned from the widest text
// written (TextWidth.h) in the font of the column's first cell; only the columns the report wrote
// text into are touched, the others keep the width they had.

#include "office/calc/CalcServer.h"
#include "office/calc/UnoOffice.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <cstdint>
#include <map>

namespace arsenal::office {

// The widest text written into each column (counted from 1), as TextAdvance gives it.
using WrittenColumns = std::map<int32_t, int64_t>;

// Sets the widths of the columns; raises what the office raises.
void FitColumns(const css::uno::Reference<css::sheet::XSpreadsheet>& sheet, const WrittenColumns& columns);

} // namespace arsenal::office
