/*
 * Turns the grid's gestures into an order or filter set on the dataset, and the dataset's state
 * into Russian text. Nothing is remembered here: each call reads the order, conditions and
 * position afresh.
 */
#include "ui/db/DBGridCommands.h"

#include "data/DataSet.h"
#include "data/ValueFormat.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace arsenal::ui {

namespace {

QString Count(std::int64_t n) {
    return QLocale(QLocale::Russian).toString(qlonglong(n));
}

QString Quoted(const QString& text) {
    return QStringLiteral("«%1»").arg(text);
}

} // namespace

void SortBy(TDataSet& ds, const TField& field, bool descending) {
    ds.SetOrder({TOrderField{field.FieldName(), descending}});
}

void Unsort(TDataSet& ds) {
    ds.SetOrder({});
}

// Compares the fields the names resolve to, not the names. When the result is false `descending`
// is left untouched, so the caller must initialise it; it may be null.
bool SortedBy(const TDataSet& ds, const TField& field, bool* descending) {
    const std::vector<TOrderField>& order = ds.Order();
    if (order.empty() || !ds.FindField(order.front().FieldName) || ds.FindField(order.front().FieldName) != &field) {
        return false;
    }
    if (descending) {
        *descending = order.front().Descending;
    }
    return true;
}

// Unsorted gives false, ascending gives true, descending gives false again, so repeated clicks
// alternate.
bool ClickSortsDescending(const TDataSet& ds, const TField& field) {
    bool descending = false;
    return SortedBy(ds, field, &descending) && !descending;
}

void FilterByCurrentValue(TDataSet& ds, const TField& field) {
    // Conditions of a filter that is switched off are dropped, or they would come back into force
    // with the new one. With A = 1 and B = 2 on, filtering by A's current value 3 leaves B = 2, A
    // = 3.
    std::vector<TFilterCondition> conditions = ds.Filtered() ? ds.FilterConditions() : std::vector<TFilterCondition>{};
    conditions.erase(std::remove_if(conditions.begin(), conditions.end(),
                                    [&](const TFilterCondition& c) { return ds.FindField(c.FieldName) == &field; }),
                     conditions.end());
    conditions.push_back(TFilterCondition::EqualTo(field.FieldName(), ds.FieldValue(field.Index())));
    ds.SetFilter(std::move(conditions), true);
}

void LiftFilter(TDataSet& ds) {
    ds.SetFilter({}, true);
}

bool FilterOn(const TDataSet& ds) {
    // A filter switched on without conditions counts as none.
    return ds.Active() && ds.Filtered() && !ds.FilterConditions().empty();
}

QString DescribeFilter(const TDataSet& ds) {
    if (!FilterOn(ds)) {
        return {};
    }
    QStringList parts;
    for (const TFilterCondition& c : ds.FilterConditions()) {
        const QString name = QString::fromStdString(c.FieldName);
        const TField* field = ds.FindField(c.FieldName);
        switch (c.Test) {
        case TFilterCondition::TTest::Contains:
            // Both texts go into one arg call: with chained calls, a "%2" inside the name would be
            // replaced too.
            parts << QStringLiteral("%1 содержит %2").arg(name, Quoted(QString::fromStdString(c.Value.text)));
            break;
        case TFilterCondition::TTest::Equals:
            // The value is worded by its field's type, or as plain text when the dataset has no
            // such field.
            parts << QStringLiteral("%1 = %2").arg(name, Quoted(QString::fromStdString(arsenal::data::DisplayText(
                                                             field ? field->DataType() : ftString, c.Value))));
            break;
        case TFilterCondition::TTest::IsEmpty:
            parts << QStringLiteral("%1 пусто").arg(name);
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

QString DescribePosition(const TDataSet& ds) {
    if (!ds.Active()) {
        return {};
    }
    const std::int64_t count = ds.RecordCount();
    // Tested before the count, so a new row in an empty table is not reported as no records.
    if (ds.State() == dsInsert) {
        return QStringLiteral("Новая запись (записей: %1)").arg(Count(count));
    }
    if (count == 0) {
        return QStringLiteral("Записей нет");
    }
    return QStringLiteral("Запись %1 из %2").arg(Count(ds.RecNo()), Count(count));
}

QString CurrentText(const TDataSet& ds, const TField& field) {
    const std::int64_t row = ds.ViewRow();
    // A negative row means there is no current row to read.
    return row < 0 ? QString() : QString::fromStdString(ds.ViewText(row, field.Index()));
}

} // namespace arsenal::ui
