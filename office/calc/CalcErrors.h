#pragma once
// The errors of the Calc server, each a Russian sentence naming what failed: the file, the sheet,
// the cell. The office's own exception texts are English and may end in a source location of
// LibreOffice's, so none of them reaches a message; the kind of exception tells a lost office
// from a refused call.

#include "office/Dispatch.h"
#include "office/calc/UnoOffice.h"

#include <string>

namespace arsenal::office {

// The office has gone away (closed or killed): every call on that connection fails alike, and the
// code tells the automation component to let the connection go.
[[noreturn]] void RaiseGone();

// Called from a handler of an exception of the office's: a lost office is RaiseGone, any other
// failure the sentence given.
[[noreturn]] void Raise(const std::string& sentence);

// A1 notation, counted from 1: column 3 is "C", the cell (5, 3) is "C5".
std::string ColumnName(int32_t column);
std::string CellName(int32_t row, int32_t column);

} // namespace arsenal::office
