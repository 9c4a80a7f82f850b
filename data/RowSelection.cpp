/*
 * Turns a filter and an order given by field names into the index-based form a cursor takes, and
 * converts an order to and from its one-line text. The instance methods pass the stored settings
 * to the static resolvers, which also serve lists that are not stored. Names are looked up at each
 * resolving, so a setting may name a field that does not exist until it is resolved, and then it
 * throws.
 */
#include "data/RowSelection.h"

#include "core/Names.h"
#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"

using arsenal::data::FieldCondition;
using arsenal::data::OrderField;
using arsenal::data::RowFilter;
using arsenal::data::RowOrder;

namespace messages = arsenal::data::messages;

namespace {

// "Name", "Name DESC" or "Name ASC" (the direction in any case of letters).
TOrderField ParseOrderField(const std::string& part) {
    TOrderField field{arsenal::TrimBlanks(part), false};
    // Only the last word can be a direction, so names with blanks survive: "Model guns DESC" is
    // the field "Model guns", descending, while "Model guns" stays whole. "DESC" alone has no
    // blank and is taken as a field name.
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

RowFilter TRowSelection::ResolveConditions(const TFields& fields, const std::vector<TFilterCondition>& conditions,
                                           const std::string& subject) {
    RowFilter filter;
    for (const TFilterCondition& c : conditions) {
        TField* f = fields.FindField(c.FieldName);
        if (!f) {
            throw EDatabaseError(messages::NoFilterField(c.FieldName, subject));
        }
        // The index is the field's place in `fields`, so the result fits only rows laid out in
        // that same order.
        filter.conditions.push_back(FieldCondition{f->Index(), c.Test, c.Value});
    }
    return filter;
}

// While the filter is off its conditions are not looked up, so an unknown field in them raises no
// error until it is turned on.
RowFilter TRowSelection::ResolvedFilter(const TFields& fields, const std::string& subject) const {
    return filtered_ ? ResolveConditions(fields, conditions_, subject) : RowFilter{};
}

RowOrder TRowSelection::ResolveOrder(const TFields& fields, const std::vector<TOrderField>& order,
                                     const std::string& subject) {
    RowOrder resolved;
    for (const TOrderField& o : order) {
        TField* f = fields.FindField(o.FieldName);
        if (!f) {
            throw EDatabaseError(messages::NoOrderField(o.FieldName, subject));
        }
        resolved.push_back(OrderField{f->Index(), o.Descending});
    }
    return resolved;
}

RowOrder TRowSelection::ResolvedOrder(const TFields& fields, const std::string& subject) const {
    return ResolveOrder(fields, order_, subject);
}

std::vector<TOrderField> TRowSelection::ParseOrderNames(const std::string& names) {
    std::vector<TOrderField> order;
    size_t start = 0;
    // When the text ends in ';', start equals the size and yields one last empty part. Empty parts
    // are dropped: "A;;B DESC;" gives A and B descending.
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
    return order;
}

// Ascending is written without a word, so "Name ASC" read and written again becomes "Name".
std::string TRowSelection::OrderNames(const std::vector<TOrderField>& order) {
    std::string names;
    for (const TOrderField& o : order) {
        names += (names.empty() ? "" : ";") + o.FieldName + (o.Descending ? " DESC" : "");
    }
    return names;
}
