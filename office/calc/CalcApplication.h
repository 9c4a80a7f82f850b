#pragma once
// The application object of the Calc server over one connection to an office: Workbooks, Open,
// ScreenUpdating, Cells, Range.Item, Range.Value, Visible and Quit, as Excel's dispatch ids.

#include "office/Dispatch.h"
#include "office/calc/UnoOffice.h"

namespace arsenal::office {

DispatchPtr MakeCalcApplication(const css::uno::Reference<css::uno::XComponentContext>& office);

} // namespace arsenal::office
