// Which rows a dataset shows and in what order, and finding a row among them: the part of the
// dataset that turns field names into the cursor's filter and order.

#include "data/DataSet.h"

#include "core/Names.h"
#include "core/Text.h"
#include "data/Messages.h"

#include <algorithm>

using arsenal::data::FieldCondition;
using arsenal::data::OrderField;
using arsenal::data::RowFilter;
using arsenal::data::RowKey;
using arsenal::data::RowOrder;

namespace messages = arsenal::data::messages;

namespace {

// "Name", "Name DESC" or "Name ASC" (the direction in any case of letters).
TOrderField ParseOrderField(const std::string& part) {
    TOrderField field{arsenal::TrimBlanks(part), false};
    const size_t blank = field.FieldName.find_last_of(' ');
    if (blank != std::string::npos) {
        const std::string word = field.FieldName.substr(blank + 1);
        if (arsenal::SameName(word, "DESC") || arsenal::SameName(word, "ASC")) {
            field.Descending = arsenal::SameName(word, "DESC");
            field.FieldName = arsenal::TrimBlanks(field.FieldName.substr(0, blank));
        }
    }
    return field;
}

} // namespace

RowFilter TDataSet::ResolveConditions(const TFields& fields, const std::vector<TFilterCondition>& conditions) const {
    RowFilter filter;
    for (const TFilterCondition& c : conditions) {
        TField* f = fields.FindField(c.FieldName);
        if (!f) {
            throw EDatabaseError(messages::NoFilterField(c.FieldName, Subject()));
        }
        filter.conditions.push_back(FieldCondition{f->Index(), c.Test, c.Value});
    }
    return filter;
}

RowFilter TDataSet::ResolveFilter(const TFields& fields) const {
    return filtered_ ? ResolveConditions(fields, filterConditions_) : RowFilter{};
}

RowOrder TDataSet::ResolveOrder(const TFields& fields, const std::vector<TOrderField>& order) const {
    RowOrder resolved;
    for (const TOrderField& o : order) {
        TField* f = fields.FindField(o.FieldName);
        if (!f) {
            throw EDatabaseError(messages::NoOrderField(o.FieldName, Subject()));
        }
        resolved.push_back(OrderField{f->Index(), o.Descending});
    }
    return resolved;
}

void TDataSet::Reconfigure(bool keepCurrent) {
    bool had = pos_ >= 0;
    RowKey key = had ? source_->KeyAt(pos_) : RowKey{};
    source_->Configure(ResolveFilter(fields_), ResolveOrder(fields_, order_));
    currentPos_ = -1;
    std::int64_t count = source_->RowCount();
    std::int64_t found = keepCurrent && had ? source_->PositionOf(key) : -1;
    pos_ = count == 0 ? -1 : (found >= 0 ? found : 0);
    bof_ = true;
    eof_ = count == 0;
    if (found > 0) {
        bof_ = false;
    }
    Notify(Event::DataSet);
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == filtered_) {
        return;
    }
    if (!Active()) {
        filtered_ = filtered;
        return;
    }
    CheckBrowseMode();
    filtered_ = filtered;
    try {
        Reconfigure(false);
    } catch (...) {
        filtered_ = !filtered; // a condition on a field this table lacks: nothing changed
        throw;
    }
}

void TDataSet::SetFilterConditions(std::vector<TFilterCondition> conditions) {
    ChangeFilter(std::move(conditions), filtered_, false);
}

void TDataSet::SetFilter(std::vector<TFilterCondition> conditions, bool keepCurrent) {
    const bool filtered = !conditions.empty();
    ChangeFilter(std::move(conditions), filtered, keepCurrent);
}

void TDataSet::ChangeFilter(std::vector<TFilterCondition> conditions, bool filtered, bool keepCurrent) {
    if (!Active()) {
        filterConditions_ = std::move(conditions);
        filtered_ = filtered;
        return;
    }
    ResolveConditions(fields_, conditions);
    CheckBrowseMode();
    filterConditions_ = std::move(conditions);
    filtered_ = filtered;
    Reconfigure(keepCurrent);
}

void TDataSet::SetOrder(std::vector<TOrderField> order) {
    if (order == order_) {
        return;
    }
    if (!Active()) {
        order_ = std::move(order);
        return;
    }
    ResolveOrder(fields_, order);
    CheckBrowseMode();
    order_ = std::move(order);
    Reconfigure(true);
}

void TDataSet::SetOrderFieldNames(const std::string& names) {
    std::vector<TOrderField> order;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos) {
            end = names.size();
        }
        TOrderField field = ParseOrderField(names.substr(start, end - start));
        if (!field.FieldName.empty()) {
            order.push_back(std::move(field));
        }
        start = end + 1;
    }
    SetOrder(std::move(order));
}

std::string TDataSet::OrderFieldNames() const {
    std::string names;
    for (const TOrderField& o : order_) {
        names += (names.empty() ? "" : ";") + o.FieldName + (o.Descending ? " DESC" : "");
    }
    return names;
}

TFindResult TDataSet::FindRecord(const std::string& fieldName, const std::string& text, bool backward) {
    CheckActive();
    TField* field = FindField(fieldName);
    if (!field) {
        throw EDatabaseError(messages::NoFindField(fieldName, Subject()));
    }
    CheckBrowseMode();
    const std::int64_t count = source_->RowCount();
    std::int64_t found = source_->Find(field->Index(), text, pos_ < 0 ? (backward ? count : -1) : pos_, backward);
    TFindResult result = TFindResult::Found;
    if (found < 0 && pos_ >= 0) {
        // On from the other end, as far as the current row, which may be the only one.
        found = source_->Find(field->Index(), text, backward ? count : -1, backward);
        result = TFindResult::Wrapped;
    }
    if (found < 0) {
        return TFindResult::NotFound;
    }
    MoveTo(found, false, false);
    return result;
}
