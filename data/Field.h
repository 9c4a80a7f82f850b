#pragma once
// Fields of an open dataset: name, type, size and the current row's value as text. A field reads
// and writes through its dataset, so it always shows the current row (or the row being edited).

#include "data/Value.h"

#include <memory>
#include <string>
#include <vector>

class TDataSet;

class TField {
public:
    TField(TDataSet* dataSet, int index, const arsenal::data::FieldDef& def);

    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return def_.name; }
    TFieldType DataType() const { return def_.type; }
    // Characters for text fields, 0 for the others.
    int Size() const { return def_.type == ftString ? def_.size : 0; }
    int Index() const { return index_; }
    // The field cannot be written: WriteRefusal says why, or the dataset's rows cannot be changed.
    bool ReadOnly() const;
    // Why the field itself cannot be written now (one the engine fills; a right the user lacks to
    // fill it in a new row, or, in any other state, to change it in a stored one); empty when it can.
    std::string WriteRefusal() const;
    bool Required() const { return def_.required; }
    TDataSet* DataSet() const { return dataSet_; }

    bool IsNull() const;
    // The value as text: empty for an empty value or when there is no current row.
    std::string AsString() const;
    // Converts the text to the field's type (empty text: an empty value) and stores it in the row
    // being edited. Fails naming the field and the value; the row stays in editing.
    void SetAsString(const std::string& text);

    const arsenal::data::FieldDef& Def() const { return def_; }

private:
    TDataSet* dataSet_;
    int index_;
    arsenal::data::FieldDef def_;
};

class TFields {
public:
    int Count() const { return static_cast<int>(fields_.size()); }
    TField* operator[](int index) const { return Fields(index); }
    // Fails with a clear message when the index is out of range.
    TField* Fields(int index) const;
    // Names match without regard to case (Latin and Cyrillic letters); nullptr when absent.
    TField* FindField(const std::string& name) const;
    // Fails with "Field '<name>' not found".
    TField* FieldByName(const std::string& name) const;

    void Clear() { fields_.clear(); }
    void Add(std::unique_ptr<TField> field) { fields_.push_back(std::move(field)); }

private:
    std::vector<std::unique_ptr<TField>> fields_;
};
