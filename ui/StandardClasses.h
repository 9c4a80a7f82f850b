#pragma once
// The stored-layout classes of the ui layer itself (TLabel, TGroupBox, TRadioButton, TButton,
// TBitBtn, TOpenDialog) and the properties of the form that a layout's root object sets.

#include "ui/Streaming.h"

class TForm;
struct TFont;

namespace arsenal::ui {

// Puts the standard classes into the registry; called once at start-up, before any window.
void RegisterStandardClasses();

bool SetFormProperty(TForm* form, const QString& property, const PropertyValue& value);

// One part of a stored font (Name, Height, Size, Style, Charset, Color) written into `font`, for
// Font.* of every control and for the fonts a control holds besides (the grid's TitleFont.*);
// false when `part` is no font part.
bool SetFontPart(TFont& font, const QString& part, const PropertyValue& value);

} // namespace arsenal::ui
