/*
 * Turns field access into calls on the owning dataset and looks fields up by number or name. A
 * field stores its position and a definition but no value, so reads and writes go to the dataset
 * by index and the dataset must outlive the field.
 */
#include "data/Field.h"

#include "data/DataSet.h"
#include "data/DatabaseError.h"
#include "data/ValueFormat.h"

using arsenal::data::FieldDef;

TField::TField(TDataSet* dataSet, int index, const FieldDef& def) : dataSet_(dataSet), index_(index), def_(def) {}

bool TField::ReadOnly() const {
    return def_.readOnly || !dataSet_->CanModify();
}

bool TField::IsNull() const {
    return dataSet_->FieldValue(index_).IsNull();
}

std::string TField::AsString() const {
    return arsenal::data::DisplayText(def_.type, dataSet_->FieldValue(index_));
}

void TField::SetAsString(const std::string& text) {
    // The closed state is tested first, so that it is reported as such and not as a read-only
    // field or a row not being edited.
    if (dataSet_->State() == dsInactive) {
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    }
    if (ReadOnly()) {
        throw EDatabaseError("Поле \"" + def_.name + "\" нельзя изменить: оно только для чтения.");
    }
    if (dataSet_->State() != dsEdit && dataSet_->State() != dsInsert) {
        throw EDatabaseError("Поле \"" + def_.name + "\" нельзя изменить: строка не редактируется.");
    }
    // The text is parsed before SetFieldValue is called, so text that fails to convert leaves the
    // row as it was.
    dataSet_->SetFieldValue(index_, arsenal::data::ParseDisplayText(def_, text));
}

TField* TFields::Fields(int index) const {
    // With 3 fields the valid numbers are 0 to 2; a negative one must be stopped before the cast
    // to size_t.
    if (index < 0 || index >= Count()) {
        throw EDatabaseError("Поля с номером " + std::to_string(index) + " нет: полей " + std::to_string(Count()) +
                             ".");
    }
    return fields_[static_cast<size_t>(index)].get();
}

// The first match in field order wins, and the pointer is valid only until Clear destroys the
// fields.
TField* TFields::FindField(const std::string& name) const {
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
        throw EDatabaseError("Field '" + name + "' not found");
    }
    return f;
}
