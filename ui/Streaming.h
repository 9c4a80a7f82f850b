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
// Classes are registered by name; each file that adds a class registers it from its own .cpp,
// e.g. with a namespace-scope `const bool registered = (RegisterComponentClass(...), true);`
// in the same file that defines the class's first virtual function, so that the linker keeps
// the registration whenever the class is used.

#include "ui/Control.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <string>

namespace arsenal::ui {

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parsed value of a stored property.
struct PropertyValue {
    enum class Kind {
        String,     // 'text' (UTF-8, '' for a quote, #NNNN for a character code)
        Integer,    // 42, -11
        Boolean,    // True, False
        Identifier, // clBtnFace, bkOK, DEFAULT_CHARSET
        Set,        // [fsBold, fsItalic]
        List,       // ('a' 'b'): strings
        Reference,  // a component, for the properties registered as references
        Handler,    // an event handler from the form's table, for On... properties
    };

    Kind kind = Kind::String;
    QString text;          // String and Identifier; the name as written for Reference and Handler
    long long integer = 0; // Integer
    bool boolean = false;  // Boolean
    QStringList items;     // Set and List
    TComponent* reference = nullptr;
    TNotifyEvent handler;

    // Typed access; each throws std::runtime_error when the value is of another kind.
    QString AsString() const;
    int AsInteger() const;
    bool AsBoolean() const;
    QString AsIdentifier() const;
    const QStringList& AsSet() const;
    TComponent* AsReference() const;
    const TNotifyEvent& AsHandler() const;
};

using ComponentFactory = std::function<TComponent*(TComponent* owner)>;
// Applies one property; returns false for a property the class does not have (the reader then
// reports it), throws std::exception for a value it cannot take. Nested properties arrive with
// their dotted name ("Font.Height", "TitleFont.Name").
using PropertySetter = std::function<bool(TComponent* component, const QString& property, const PropertyValue& value)>;

// Registers (or replaces) a class of component. `referenceProperties` names the properties whose
// identifier value is a component reference, resolved before the setter sees it.
void RegisterComponentClass(const QString& className, ComponentFactory factory, PropertySetter setter,
                            const QStringList& referenceProperties = {});
bool IsComponentClassRegistered(const QString& className);

// The properties every control has: Left, Top, Width, Height, Caption, Enabled, Visible,
// TabOrder, TabStop, Font.*, ParentFont, and the designer's settings that change nothing here
// (Color, Font.Color, ParentColor). Setters of other controls end with it.
bool SetControlProperty(TControl* control, const QString& property, const PropertyValue& value);

// Reads a layout into `form` (TForm::LoadLayout calls this). `source` names the file in messages.
void ReadLayout(TForm* form, const QString& source, const QByteArray& text, const std::string& rootClass);

} // namespace arsenal::ui
