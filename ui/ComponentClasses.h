#pragma once
// The registry of the component classes that stored layouts may name: for each class name, how
// to make one and how to set its stored properties. It starts empty; each layer fills it with
// one explicit call at start-up (ui::RegisterStandardClasses, ui::db::RegisterDataClasses,
// forms::RegisterFormClasses), so whether a class is known never depends on what the linker kept.

#include "core/Component.h"
#include "ui/Control.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace arsenal::ui {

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

struct ComponentClass {
    ComponentFactory factory;
    PropertySetter setter;
    QStringList referenceProperties;
};

// The registered class of that name, or nullptr.
const ComponentClass* FindComponentClass(const QString& className);

// The component as the class a setter serves, or an error naming it and what it should be.
template <class T> T* As(TComponent* component, const char* what) {
    auto* typed = dynamic_cast<T*>(component);
    if (!typed) {
        throw std::runtime_error("компонент " + component->Name() + " не является " + what);
    }
    return typed;
}

} // namespace arsenal::ui
