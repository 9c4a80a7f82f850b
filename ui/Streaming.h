#pragma once
// The reader of stored layouts (forms/UnitN.fm, embedded as Qt resources):
//
//   object Form1: TForm1
//     Left = 238
//     Caption = 'База данных'
//     Font.Style = [fsBold]
//     object Button1: TButton
//       Default = True
//       OnClick = Button1Click
//     end
//   end
//
// Components are created in order and owned by the form, properties are set in order, `On...`
// values are looked up in the form's handler table, references (`DataSource1`,
// `Form1.DataSource1`) are resolved once every component of the layout exists. No event fires
// while the layout is read. Anything unknown is a LayoutError naming the file and the line.
//
// The classes a layout may name come from the registry (ui/ComponentClasses.h), filled by one
// explicit call per layer at start-up.

#include "ui/ComponentClasses.h"
#include "ui/Control.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace arsenal::ui {

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The properties every control has: Left, Top, Width, Height, Caption, Enabled, Visible,
// TabOrder, TabStop, Font.*, ParentFont, and the designer's settings that change nothing here
// (Color, Font.Color, ParentColor). Setters of other controls end with it.
bool SetControlProperty(TControl* control, const QString& property, const PropertyValue& value);

// Reads a layout into `form` (TForm::LoadLayout calls this). `source` names the file in messages.
void ReadLayout(TForm* form, const QString& source, const QByteArray& text, const std::string& rootClass);

} // namespace arsenal::ui
