#pragma once
// Which rows a dataset shows and in what order, by field names: the filter's conditions, whether
// they apply, and the order. Resolved against the dataset's fields, they become the cursor's
// selection (RecordSource.h).

#include "data/Field.h"
#include "data/RecordSource.h"
#include "data/Value.h"

#include <string>
#include <utility>
#include <vector>

// One condition of a dataset's filter, on a field named: its value contains a text (ignoring
// case for Latin and Cyrillic letters and taking ё as е, SearchFold in data/SearchText.h; every
// other character of the text, %, _ and quotes included, is matched as itself; a date as the
// grid shows it), equals a value as stored, or is empty (NULL or the empty text).
struct TFilterCondition {
    using TTest = arsenal::data::FieldCondition::Test;

    std::string FieldName;
    TTest Test = TTest::Contains;
    arsenal::data::Value Value; // Contains: the text; Equals: the value

    static TFilterCondition Containing(std::string field, std::string text) {
        return {std::move(field), TTest::Contains, arsenal::data::Value::FromText(std::move(text))};
    }
    // An empty value asks for the empty ones: nothing and the empty text look alike in a cell.
    static TFilterCondition EqualTo(std::string field, arsenal::data::Value value) {
        const bool empty = value.IsNull() || (value.kind == arsenal::data::Value::Text && value.text.empty());
        const TTest test = empty ? TTest::IsEmpty : TTest::Equals;
        return {std::move(field), test, std::move(value)};
    }
    static TFilterCondition Empty(std::string field) { return {std::move(field), TTest::IsEmpty, {}}; }
    bool operator==(const TFilterCondition& o) const {
        return FieldName == o.FieldName && Test == o.Test && Value == o.Value;
    }
};

// One field of a dataset's order; NULL comes first ascending, last descending. The rows equal in
// every field named keep the table's own order.
struct TOrderField {
    std::string FieldName;
    bool Descending = false;

    bool operator==(const TOrderField& o) const { return FieldName == o.FieldName && Descending == o.Descending; }
};

class TRowSelection {
public:
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered) { filtered_ = filtered; }
    const std::vector<TFilterCondition>& Conditions() const { return conditions_; }
    void SetConditions(std::vector<TFilterCondition> conditions) { conditions_ = std::move(conditions); }
    const std::vector<TOrderField>& Order() const { return order_; }
    void SetOrder(std::vector<TOrderField> order) { order_ = std::move(order); }

    // The cursor's filter (none while not filtered) and order over `fields`. A field they lack is
    // refused by name, with `subject` saying where the rows come from.
    arsenal::data::RowFilter ResolvedFilter(const TFields& fields, const std::string& subject) const;
    arsenal::data::RowOrder ResolvedOrder(const TFields& fields, const std::string& subject) const;
    static arsenal::data::RowFilter ResolveConditions(const TFields& fields,
                                                      const std::vector<TFilterCondition>& conditions,
                                                      const std::string& subject);
    static arsenal::data::RowOrder ResolveOrder(const TFields& fields, const std::vector<TOrderField>& order,
                                                const std::string& subject);

    // The order as field names separated by ';', each followed by " DESC" when descending (or
    // " ASC", in any case of letters, when read); empty: the table's own order.
    static std::vector<TOrderField> ParseOrderNames(const std::string& names);
    static std::string OrderNames(const std::vector<TOrderField>& order);

private:
    bool filtered_ = false;
    std::vector<TFilterCondition> conditions_;
    std::vector<TOrderField> order_;
};
