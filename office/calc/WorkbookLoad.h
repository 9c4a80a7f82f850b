#pragma once
// Loading the workbook the report writes into: hidden, with no macro run and no link updated, and
// with the questions the office would ask its user answered here, since nobody sits at its
// dialogs. A workbook the report cannot write into is not kept loaded: one that asks for a
// password, one another user holds (their lock beside it) or the same login elsewhere (on another
// computer, in another office profile), one the office can only open
// read-only (a read-only disk, no write permission). Each raises EOleException naming the file
// and the cause, so that once the cause is gone the next report loads the file afresh.

#include "office/calc/UnoOffice.h"

#include <string>

namespace arsenal::office {

// The workbook loaded from the file, hidden and writable; raises EOleException when it is none.
css::uno::Reference<css::frame::XModel> LoadWorkbook(const css::uno::Reference<css::frame::XComponentLoader>& desktop,
                                                     const std::string& path);

// Raises EOleException saying that the office opens the workbook read-only, with the cause when it
// can be told; `shown`: the user has it open so in a window of the office.
[[noreturn]] void RaiseReadOnly(const std::string& path, bool shown);

// Whether the office lets nothing be written into the document.
bool IsReadOnly(const css::uno::Reference<css::frame::XModel>& document);

// Closes a document without saving it; quiet, the document is let go either way.
void CloseQuietly(const css::uno::Reference<css::frame::XModel>& document);

} // namespace arsenal::office
