/*
 * Searches the shared table by name: a private data link follows the source's current dataset,
 * CanSearch tells whether that can be searched, and Search replaces its filter.
 */
#include "forms/NameSearch.h"

#include "data/DataSource.h"

namespace arsenal::forms {

class NameSearch::Link : public TDataLink {};

NameSearch::NameSearch(TComponent* owner, TDataSource* source) : TComponent(owner), link_(std::make_unique<Link>()) {
    link_->SetDataSource(source);
}

NameSearch::~NameSearch() = default;

bool NameSearch::CanSearch() const {
    TDataSet* table = link_->DataSet();
    return table && table->Active() && table->FindField(kNameField) != nullptr;
}

void NameSearch::Search(const std::string& text) {
    TDataSet* table = link_->DataSet();
    if (!table) {
        return;
    }
    table->SetFiltered(false);
    if (text.empty()) {
        // The empty set replaces the earlier condition, so searching for "" after "Иван" lifts
        // that restriction.
        table->SetFilterConditions({});
    } else {
        table->SetFilterConditions({TFilterCondition::Containing(kNameField, text)});
    }
    table->SetFiltered(true);
}

} // namespace arsenal::forms
