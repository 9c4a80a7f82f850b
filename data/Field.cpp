/*
 * Gives access to a dataset's fields through objects that hold an index and a definition but no
 * value: each read or write goes to the dataset. Text being written is converted and checked here
 * before the dataset receives it, so a failed check leaves the row's value as it was. TFields owns
 * the field objects and hands out plain pointers, which Clear makes invalid.
 */
#include "data/Field.h"

#include "data/DataSet.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/References.h"
#include "data/ValueFormat.h"

using arsenal::data::FieldDef;
namespace messages = arsenal::data::messages;

TField::TField(TDataSet* dataSet, int index, const FieldDef& def) : dataSet_(dataSet), index_(index), def_(def) {}

bool TField::ReadOnly() const {
    return !WriteRefusal().empty() || !dataSet_->CanModify();
}

std::string TField::WriteRefusal() const {
    if (def_.readOnly) {
        return messages::FieldReadOnly(def_.name);
    }
    // Every state but dsInsert, browsing included, answers with the update reason.
    return dataSet_->State() == dsInsert ? def_.noInsertReason : def_.noUpdateReason;
}

bool TField::IsNull() const {
    return dataSet_->FieldValue(index_).IsNull();
}

std::string TField::AsString() const {
    return arsenal::data::DisplayText(def_.type, dataSet_->FieldValue(index_));
}

void TField::SetAsString(const std::string& text) {
    dataSet_->CheckActive();
    // Asked before CanModify, so that a field with a reason of its own reports that one rather
    // than the general message.
    if (const std::string refusal = WriteRefusal(); !refusal.empty()) {
        throw EDatabaseError(refusal, EDatabaseError::Kind::ReadOnly);
    }
    if (!dataSet_->CanModify()) {
        throw EDatabaseError(messages::FieldReadOnly(def_.name));
    }
    if (dataSet_->State() != dsEdit && dataSet_->State() != dsInsert) {
        throw EDatabaseError(messages::FieldNotEditing(def_.name));
    }
    arsenal::data::Value value = arsenal::data::ParseDisplayText(def_, text);
    // A number typed into a field that refers to another table's rows names one of them. A
    // database that cannot say now what refers to what keeps the typed value: the engine's own
    // check, where it has one, meets it when the row is stored.
    if (!value.IsNull()) {
        std::shared_ptr<arsenal::data::ReferenceLookup> reference;
        try {
            // Only the lookup's failure is swallowed, leaving reference null and the check
            // skipped. Check runs outside the try, so its exception reaches the caller and nothing
            // is stored.
            reference = dataSet_->Reference(index_);
        } catch (const EDatabaseError&) {
        }
        if (reference) {
            // Checks the converted value written back as text, not the text as typed.
            reference->Check(def_.name, arsenal::data::DisplayText(def_.type, value));
        }
    }
    dataSet_->SetFieldValue(index_, std::move(value));
}

TField* TFields::Fields(int index) const {
    // With no fields, every index is refused.
    if (index < 0 || index >= Count()) {
        throw EDatabaseError(messages::NoFieldNumber(index, Count()));
    }
    return fields_[static_cast<size_t>(index)].get();
}

TField* TFields::FindField(const std::string& name) const {
    // Searches in field order, so of two names that match, the first wins.
    for (const auto& f : fields_) {
        if (arsenal::SameName(f->FieldName(), name)) {
            return f.get();
        }
    }
    return nullptr;
}

TField* TFields::FieldByName(const std::string& name) const {
    TField* f = FindField(name);
    if (!f) {
        throw EDatabaseError(messages::FieldNotFound(name), EDatabaseError::Kind::Missing);
    }
    return f;
}
