#pragma once
// How wide a text is in a cell, reckoned from the advance widths of LibreOffice's default sheet
// font (Liberation Sans, whose widths are Arial's): the report's columns are fitted from what was
// written into them as it is written, so that fitting costs nothing per cell in the office, where
// its own optimal width measures every cell of the column again.

#include <cstdint>
#include <string_view>

namespace arsenal::office {

// The advance of the text in thousandths of the font's size (its em): a letter of Latin or
// Cyrillic, a digit or a sign as the font draws it; any other character as a broad letter.
int64_t TextAdvance(std::string_view utf8);

// The column width in hundredths of a millimetre that shows a text of that advance in a font of
// `points`, with the cell's margins and a little to spare for a wider font than the default.
int32_t ColumnWidthFor(int64_t advance, double points);

} // namespace arsenal::office
