/*
 * Lets stored layouts create the data-aware components and set their properties by name. Each
 * setter handles the names of its own class and hands the rest to a more general one: the grid,
 * edit and navigator go on to SetDataControlProperty and then SetControlProperty, the two ADO
 * datasets to SetCustomADOProperty. True means the property was taken and false that its name was
 * not recognised, while an unsuitable value raises an exception. RegisterDataClasses ties each
 * class name to its factory and setter.
 */
#include "ui/db/DataClasses.h"

#include "data/ADODataSet.h"
#include "data/DataSource.h"
#include "ui/ComponentClasses.h"
#include "ui/StandardClasses.h"
#include "ui/db/DBEdit.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBNavigator.h"

namespace arsenal::ui {

namespace {

// The data source a control's DataSource names.
TDataSource* DataSourceOf(const TComponent* control, const PropertyValue& value) {
    // The cast gives null both for a null reference and for a component of another class, so
    // either one ends in the exception, which names the control.
    auto* source = dynamic_cast<TDataSource*>(value.AsReference());
    if (!source) {
        throw std::runtime_error("DataSource компонента " + control->Name() + " должен быть источником данных");
    }
    return source;
}

// DataSource of any data-aware control, and what every control has.
bool SetDataControlProperty(TDataControl* control, const QString& property, const PropertyValue& value) {
    if (property == QLatin1String("DataSource")) {
        control->SetDataSource(DataSourceOf(control, value));
        return true;
    }
    return SetControlProperty(control, property, value);
}

bool SetGridProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* grid = As<TDBGrid>(component, "таблицей данных");
    // Font parts arrive one at a time under a dotted name. The prefix is 10 characters long, so
    // mid(10) turns TitleFont.Size into Size.
    if (property.startsWith(QLatin1String("TitleFont."))) {
        // The part is changed in a local font that starts from the current one, so parts set
        // earlier are kept, and an unknown part returns before the grid is touched.
        TFont font = grid->TitleFont();
        if (!SetFontPart(font, property.mid(10), value)) {
            return false;
        }
        grid->SetTitleFont(font);
        return true;
    }
    return SetDataControlProperty(grid, property, value);
}

bool SetDBEditProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* edit = As<TDBEdit>(component, "полем ввода данных");
    if (property == QLatin1String("DataField")) {
        edit->SetDataField(value.AsString());
        return true;
    }
    if (property == QLatin1String("ReadOnly")) {
        edit->SetReadOnly(value.AsBoolean());
        return true;
    }
    // DataSource is not handled here: it and the general control properties are left to the shared
    // setter, as for the grid and the navigator.
    return SetDataControlProperty(edit, property, value);
}

bool SetNavigatorProperty(TComponent* component, const QString& property, const PropertyValue& value) {
    auto* navigator = As<TDBNavigator>(component, "панелью навигации");
    if (property == QLatin1String("Flat")) {
        navigator->SetFlat(value.AsBoolean());
        return true;
    }
    if (property == QLatin1String("ConfirmDelete")) {
        navigator->SetConfirmDelete(value.AsBoolean());
        return true;
    }
    return SetDataControlProperty(navigator, property, value);
}

// The end of the chain for both ADO datasets. They are not controls, so there is no
// SetControlProperty to fall back on, and a name other than ConnectionString is reported as
// unknown. toStdString hands the text over as UTF-8.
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
        // The test is for the base class TDataSet, so the source is not tied to one kind of
        // dataset. A null reference fails it too, so a layout cannot use this property to clear
        // the link.
        auto* dataSet = dynamic_cast<TDataSet*>(value.AsReference());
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

void RegisterDataClasses() {
    RegisterComponentClass(
        QStringLiteral("TADOTable"), [](TComponent* owner) { return new TADOTable(owner); }, SetTableProperty);
    RegisterComponentClass(
        QStringLiteral("TADODataSet"), [](TComponent* owner) { return new TADODataSet(owner); }, SetCommandProperty);
    // The last argument lists the property whose value refers to another component, the one its
    // setter reads with AsReference. The two ADO classes above have no such property and pass no
    // list. A new reference property needs an entry here as well as a branch in its setter.
    RegisterComponentClass(QStringLiteral("TDataSource"), [](TComponent* owner) { return new TDataSource(owner); },
                           SetDataSourceProperty, {QStringLiteral("DataSet")});
    RegisterComponentClass(QStringLiteral("TDBGrid"), [](TComponent* owner) { return new TDBGrid(owner); },
                           SetGridProperty, {QStringLiteral("DataSource")});
    RegisterComponentClass(QStringLiteral("TDBNavigator"), [](TComponent* owner) { return new TDBNavigator(owner); },
                           SetNavigatorProperty, {QStringLiteral("DataSource")});
    RegisterComponentClass(QStringLiteral("TDBEdit"), [](TComponent* owner) { return new TDBEdit(owner); },
                           SetDBEditProperty, {QStringLiteral("DataSource")});
}

} // namespace arsenal::ui
