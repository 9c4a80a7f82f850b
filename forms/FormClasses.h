#pragma once
// The stored-layout classes the windows add to those of ui/ and ui/db/: TExcelApplication, as
// `object EXX: TExcelApplication` with AutoConnect, ConnectKind and AutoQuit.

namespace arsenal::forms {

// Puts the class into the registry; called once at start-up, before any window.
void RegisterFormClasses();

} // namespace arsenal::forms
