#pragma once
// TExcelApplication as a component of stored layouts: `object EXX: TExcelApplication` with
// AutoConnect, ConnectKind and AutoQuit.

namespace arsenal::forms {

void RegisterExcelComponent();

} // namespace arsenal::forms
