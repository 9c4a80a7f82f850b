#pragma once
// ADO-style datasets: each holds its own connection string and opens its own connection.
// TADOTable shows one table; TADODataSet runs SQL text with named text parameters (":name"),
// which are always bound by value and never written into the SQL.

#include "data/DataSet.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data {
class Connection;
}

class TCustomADODataSet : public TDataSet {
public:
    explicit TCustomADODataSet(TComponent* owner = nullptr);

    const std::string& ConnectionString() const { return connectionString_; }
    // Refused while the dataset is open.
    void SetConnectionString(const std::string& connectionString);
    // Whether the open dataset's rows can only be read and the windows may offer an editable
    // copy of its file to work in (an Access file: Connection::OffersEditableCopy).
    bool OffersEditableCopy() const { return Active() && editableCopy_; }

protected:
    // The file named by the connection string; fails when it is missing or names another provider.
    std::string DatabasePath() const;

    void NoteEditableCopy(bool offered) { editableCopy_ = offered; }

private:
    std::string connectionString_;
    bool editableCopy_ = false;
};

class TADOTable : public TCustomADODataSet {
public:
    explicit TADOTable(TComponent* owner = nullptr);

    const std::string& TableName() const { return tableName_; }
    // Refused while the table is open. Matched against the file's tables without regard to case.
    void SetTableName(const std::string& tableName);
    std::string IndexFieldNames() const { return OrderFieldNames(); }
    // Field names separated by ';', each may be followed by " DESC"; empty: the table's own order.
    void SetIndexFieldNames(const std::string& names) { SetOrderFieldNames(names); }

    // Found in the table's database as it opens (data/References.h); asked again when it could
    // not say then, and throws when it still cannot.
    std::shared_ptr<arsenal::data::ReferenceLookup> Reference(int field) const override;

protected:
    std::unique_ptr<arsenal::data::RecordSource> CreateSource() override;
    void SourceClosed() override;
    std::string Subject() const override;
    std::string ClosedMessage() const override;

private:
    // What the fields refer to, by field.
    void FindReferences(const std::vector<arsenal::data::FieldDef>& fields) const;

    std::string tableName_;
    std::string storedName_; // as the database spells it, while open
    std::shared_ptr<arsenal::data::Connection> connection_;
    // By field, once found.
    mutable std::optional<std::vector<std::shared_ptr<arsenal::data::ReferenceLookup>>> references_;
};

class TParameter {
public:
    explicit TParameter(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    const std::string& Value() const { return value_; }
    void SetValue(const std::string& value) { value_ = value; }

private:
    std::string name_;
    std::string value_;
};

class TParameters {
public:
    int Count() const { return static_cast<int>(params_.size()); }
    TParameter& Items(int index);
    // Names match without regard to case; fails naming the parameter when there is none.
    TParameter& ParamByName(const std::string& name);
    TParameter* FindParam(const std::string& name);

    // Rebuilds the list from ":name" markers of the text (outside quotes and comments), keeping
    // the values of names that stay.
    void ParseSql(const std::string& sql);

private:
    std::vector<std::unique_ptr<TParameter>> params_;
};

class TADODataSet : public TCustomADODataSet {
public:
    explicit TADODataSet(TComponent* owner = nullptr);

    const std::string& CommandText() const { return commandText_; }
    // Refused while the dataset is open; the parameter list is parsed from the text.
    void SetCommandText(const std::string& commandText);
    TParameters& Parameters() { return parameters_; }

protected:
    std::unique_ptr<arsenal::data::RecordSource> CreateSource() override;
    std::string Subject() const override;
    std::string ClosedMessage() const override;

private:
    std::string commandText_;
    TParameters parameters_;
};
