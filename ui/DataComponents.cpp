/*
 * Applies the properties of stored layouts to ADO data sets and data sources.
 * RegisterDataComponents hands over a factory and a setter for each class; a setter casts the
 * component, compares the property name and applies the value. It returns true once the property
 * is dealt with and false for a name it does not know, and throws when the component has the wrong
 * type.
 */
#include "ui/DataComponents.h"

#include "data/ADODataSet.h"
#include "data/DataSource.h"
#include "ui/Streaming.h"

#include <stdexcept>

namespace arsenal::ui {

namespace {

template <class T> T* As(TComponent* component, const char* what) {
    auto* typed = dynamic_cast<T*>(component);
    if (!typed) {
        throw std::runtime_error("компонент " + component->Name() + " не является " + what);
    }
    return typed;
}

// Both ADO setters fall back to this after their own names, so ConnectionString works for tables
// and data sets alike.
bool SetCustomADOProperty(TCustomADODataSet* dataSet, const QString& property, const PropertyValue& value) {
    if (property == QLatin1String("ConnectionString")) {
        dataSet->SetConnectionString(value.AsString().toStdString());
        return true;
    }
    return false;
}

bool SetTableProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* table = As<TADOTable>(component, "таблицей ADO");
    if (property == QLatin1String("TableName")) {
        table->SetTableName(value.AsString().toStdString());
        return true;
    }
    if (property == QLatin1String("IndexFieldNames")) {
        table->SetIndexFieldNames(value.AsString().toStdString());
        return true;
    }
    return SetCustomADOProperty(table, property, value);
}

bool SetCommandProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* dataSet = As<TADODataSet>(component, "набором данных ADO");
    if (property == QLatin1String("CommandText")) {
        dataSet->SetCommandText(value.AsString().toStdString());
        return true;
    }
    // An empty list changes nothing yet counts as handled; a list with even one item throws
    // instead of being dropped silently.
    if (property == QLatin1String("Parameters")) {
        // The parameters follow from the command text; the layouts store only the empty list.
        if (value.kind != PropertyValue::Kind::List || !value.items.isEmpty()) {
            throw std::runtime_error("параметры набора данных задаются только его текстом команды");
        }
        return true;
    }
    return SetCustomADOProperty(dataSet, property, value);
}

bool SetDataSourceProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* source = As<TDataSource>(component, "источником данных");
    if (property == QLatin1String("DataSet")) {
        auto* dataSet = dynamic_cast<TDataSet*>(value.AsReference());
        // A null reference fails this cast just as a component of another type does, so a null
        // data set is never passed on here.
        if (!dataSet) {
            throw std::runtime_error("DataSet источника " + source->Name() + " должен быть набором данных");
        }
        source->SetDataSet(dataSet);
        return true;
    }
    if (property == QLatin1String("AutoEdit")) {
        source->SetAutoEdit(value.AsBoolean());
        return true;
    }
    return false;
}

} // namespace

// The static initialiser runs the registrations on the first call only, so callers need not
// coordinate.
void RegisterDataComponents() {
    static const bool registered = [] {
        RegisterComponentClass(
            QStringLiteral("TADOTable"), [](TComponent* owner) { return new TADOTable(owner); }, SetTableProperty);
        RegisterComponentClass(
            QStringLiteral("TADODataSet"), [](TComponent* owner) { return new TADODataSet(owner); },
            SetCommandProperty);
        // The extra list names DataSet, the one property whose setter reads a component reference.
        RegisterComponentClass(QStringLiteral("TDataSource"), [](TComponent* owner) { return new TDataSource(owner); },
                               SetDataSourceProperty, {QStringLiteral("DataSet")});
        return true;
    }();
    (void)registered;
}

} // namespace arsenal::ui
