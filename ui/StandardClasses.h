#pragma once
// The stored-layout classes of the ui layer itself (TLabel, TGroupBox, TRadioButton, TButton,
// TBitBtn) and the properties of the form that a layout's root object sets.

#include "ui/Streaming.h"

class TForm;

namespace arsenal::ui {

// Registers the standard classes once; the reader calls it before reading.
void RegisterStandardClasses();

bool SetFormProperty(TForm* form, const QString& property, const PropertyValue& value);

} // namespace arsenal::ui
