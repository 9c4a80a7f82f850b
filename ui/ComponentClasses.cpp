/*
 * Keeps one process-wide table from class name to factory, setter and reference properties, and
 * gives typed access to parsed property values. Registration fills the table, and look-ups return
 * a pointer into it or nullptr. The typed accessors check the kind of a value before handing it
 * out, so a setter can ask for the type it needs and let the exception report a mismatch.
 */
#include "ui/ComponentClasses.h"

#include <map>
#include <stdexcept>
#include <string>

namespace arsenal::ui {

namespace {

// Made on the first call, so registration does not depend on the order in which static objects are
// initialised.
std::map<QString, ComponentClass>& Registry() {
    static std::map<QString, ComponentClass> registry;
    return registry;
}

[[noreturn]] void WrongKind(const char* wanted) {
    throw std::runtime_error(std::string("ожидается ") + wanted);
}

} // namespace

QString PropertyValue::AsString() const {
    if (kind != Kind::String) {
        WrongKind("строка");
    }
    return text;
}

int PropertyValue::AsInteger() const {
    // The parsed number is wider than int: 3000000000 is refused with the same error as a wrong
    // kind instead of being cut off.
    if (kind != Kind::Integer || integer < INT32_MIN || integer > INT32_MAX) {
        WrongKind("целое число");
    }
    return static_cast<int>(integer);
}

bool PropertyValue::AsBoolean() const {
    if (kind != Kind::Boolean) {
        WrongKind("True или False");
    }
    return boolean;
}

QString PropertyValue::AsIdentifier() const {
    if (kind != Kind::Identifier) {
        WrongKind("имя");
    }
    return text;
}

const QStringList& PropertyValue::AsSet() const {
    if (kind != Kind::Set) {
        WrongKind("множество в квадратных скобках");
    }
    return items;
}

TComponent* PropertyValue::AsReference() const {
    if (kind != Kind::Reference) {
        WrongKind("ссылка на компонент");
    }
    return reference;
}

const TNotifyEvent& PropertyValue::AsHandler() const {
    if (kind != Kind::Handler) {
        WrongKind("обработчик события");
    }
    return handler;
}

void RegisterComponentClass(const QString& className, ComponentFactory factory, PropertySetter setter,
                            const QStringList& referenceProperties) {
    // Registering a name again overwrites its entry in place. Map entries do not move when others
    // are added, so pointers from FindComponentClass stay valid.
    Registry()[className] = ComponentClass{std::move(factory), std::move(setter), referenceProperties};
}

bool IsComponentClassRegistered(const QString& className) {
    return FindComponentClass(className) != nullptr;
}

const ComponentClass* FindComponentClass(const QString& className) {
    const auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : &it->second;
}

} // namespace arsenal::ui
