// Which rows a dataset shows and in what order, and finding a row among them: the dataset's side
// of its selection (RowSelection.h), which ends the editing of the current row and tells the links.

#include "data/DataSet.h"

#include "data/Messages.h"
#include "data/ValueFormat.h"

using arsenal::data::RowKey;
using arsenal::data::Value;

namespace messages = arsenal::data::messages;

void TDataSet::Reconfigure(bool keepCurrent) {
    bool had = pos_ >= 0;
    RowKey key = had ? source_->KeyAt(pos_) : RowKey{};
    source_->Configure(selection_.ResolvedFilter(fields_, Subject()), selection_.ResolvedOrder(fields_, Subject()));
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
    if (filtered == selection_.Filtered()) {
        return;
    }
    if (!Active()) {
        selection_.SetFiltered(filtered);
        return;
    }
    CheckBrowseMode();
    selection_.SetFiltered(filtered);
    try {
        Reconfigure(false);
    } catch (...) {
        selection_.SetFiltered(!filtered); // a condition on a field this table lacks: nothing changed
        throw;
    }
}

void TDataSet::SetFilterConditions(std::vector<TFilterCondition> conditions) {
    ChangeFilter(std::move(conditions), selection_.Filtered(), false);
}

void TDataSet::SetFilter(std::vector<TFilterCondition> conditions, bool keepCurrent) {
    const bool filtered = !conditions.empty();
    ChangeFilter(std::move(conditions), filtered, keepCurrent);
}

void TDataSet::ChangeFilter(std::vector<TFilterCondition> conditions, bool filtered, bool keepCurrent) {
    if (!Active()) {
        selection_.SetConditions(std::move(conditions));
        selection_.SetFiltered(filtered);
        return;
    }
    TRowSelection::ResolveConditions(fields_, conditions, Subject());
    CheckBrowseMode();
    selection_.SetConditions(std::move(conditions));
    selection_.SetFiltered(filtered);
    Reconfigure(keepCurrent);
}

void TDataSet::SetOrder(std::vector<TOrderField> order) {
    if (order == selection_.Order()) {
        return;
    }
    if (!Active()) {
        selection_.SetOrder(std::move(order));
        return;
    }
    TRowSelection::ResolveOrder(fields_, order, Subject());
    CheckBrowseMode();
    selection_.SetOrder(std::move(order));
    Reconfigure(true);
}

void TDataSet::SetOrderFieldNames(const std::string& names) {
    SetOrder(TRowSelection::ParseOrderNames(names));
}

std::string TDataSet::OrderFieldNames() const {
    return TRowSelection::OrderNames(selection_.Order());
}

TFindResult TDataSet::FindRecord(const std::string& fieldName, const std::string& text, bool backward,
                                 const std::vector<std::string>& orShown) {
    CheckActive();
    TField* field = FindField(fieldName);
    if (!field) {
        throw EDatabaseError(messages::NoFindField(fieldName, Subject()));
    }
    std::vector<Value> orValues;
    for (const std::string& shown : orShown) {
        try {
            orValues.push_back(ParseDisplayText(field->Def(), shown));
        } catch (const EDatabaseError&) {
            // No value of the field reads so: no row can have it.
        }
    }
    CheckBrowseMode();
    const std::int64_t count = source_->RowCount();
    std::int64_t found =
        source_->Find(field->Index(), text, orValues, pos_ < 0 ? (backward ? count : -1) : pos_, backward);
    TFindResult result = TFindResult::Found;
    if (found < 0 && pos_ >= 0) {
        // On from the other end, as far as the current row, which may be the only one.
        found = source_->Find(field->Index(), text, orValues, backward ? count : -1, backward);
        result = TFindResult::Wrapped;
    }
    if (found < 0) {
        return TFindResult::NotFound;
    }
    MoveTo(found, false, false);
    return result;
}
