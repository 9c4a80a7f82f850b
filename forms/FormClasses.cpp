/*
 * Lets stored layouts create a TExcelApplication and set its properties. One registration supplies
 * two functions: a factory that makes the component for its owner, and a setter that takes each
 * property by name and converts its stored value.
 */
#include "forms/FormClasses.h"

#include "office/ExcelApplication.h"
#include "ui/ComponentClasses.h"

#include <stdexcept>

namespace arsenal::forms {

namespace {

using arsenal::ui::PropertyValue;

// The comparison is exact, case included, and an unknown name throws, so a misspelt layout never
// falls back to some default kind.
TConnectKind ConnectKindNamed(const QString& name) {
    if (name == QLatin1String("ckRunningOrNew")) {
        return ckRunningOrNew;
    }
    if (name == QLatin1String("ckNewInstance")) {
        return ckNewInstance;
    }
    if (name == QLatin1String("ckRunningInstance")) {
        return ckRunningInstance;
    }
    throw std::runtime_error("неизвестный способ подключения ConnectKind: " + name.toStdString());
}

// Returns true when the property was taken and false for a name it does not know. A known property
// with an unacceptable value throws instead.
bool SetExcelProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* excel = arsenal::ui::As<TExcelApplication>(component, "TExcelApplication");
    if (property == QLatin1String("AutoConnect")) {
        // Components that are not controls are not told when their layout is complete, so a
        // stored connection at creation could not be made; the program connects when it reports.
        if (value.AsBoolean()) {
            throw std::runtime_error("AutoConnect = True не поддерживается: компонент подключается из обработчика");
        }
        excel->SetAutoConnect(false);
        return true;
    }
    if (property == QLatin1String("ConnectKind")) {
        excel->SetConnectKind(ConnectKindNamed(value.AsIdentifier()));
        return true;
    }
    if (property == QLatin1String("AutoQuit")) {
        excel->SetAutoQuit(value.AsBoolean());
        return true;
    }
    return false;
}

} // namespace

void RegisterFormClasses() {
    arsenal::ui::RegisterComponentClass(
        QStringLiteral("TExcelApplication"), [](TComponent* owner) { return new TExcelApplication(owner); },
        SetExcelProperty);
}

} // namespace arsenal::forms
