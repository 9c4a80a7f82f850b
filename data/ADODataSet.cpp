/*
 * Datasets that open a table or a query in the database named by a connection string. CreateSource
 * first has DatabasePath check the string and extract the path, then opens a connection and asks
 * it for the record source. The table variant keeps its connection and stored name for as long as
 * the source is open, because reference lookups are built from them. The query variant instead
 * keeps a parameter list in step with its command text and passes the values on when the source is
 * created.
 */
#include "data/ADODataSet.h"

#include "data/ConnectionString.h"
#include "data/Engine.h"
#include "data/Messages.h"
#include "data/References.h"
#include "data/SqlText.h"
#include "data/ValueFormat.h"

namespace messages = arsenal::data::messages;

TCustomADODataSet::TCustomADODataSet(TComponent* owner) : TDataSet(owner) {}

void TCustomADODataSet::SetConnectionString(const std::string& connectionString) {
    // An unchanged value returns before CheckInactive, so assigning the same string again never
    // reaches that check.
    if (connectionString == connectionString_) {
        return;
    }
    CheckInactive(messages::ClosedOnly::ConnectionString);
    connectionString_ = connectionString;
}

// Each requirement has its own error, tested in order: a connection string, a provider, the one
// supported provider in any letter case, then a data source. An empty value counts the same as an
// absent one.
std::string TCustomADODataSet::DatabasePath() const {
    using namespace arsenal::data;
    if (connectionString_.empty()) {
        throw EDatabaseError(messages::NotConnected());
    }
    ConnectionStringPairs pairs = ParseConnectionString(connectionString_);
    std::optional<std::string> provider = ConnectionStringValue(pairs, "Provider");
    if (!provider || provider->empty()) {
        throw EDatabaseError(messages::NoProvider());
    }
    if (!arsenal::SameName(*provider, kJetProvider)) {
        throw EDatabaseError(messages::ProviderUnsupported(*provider, kJetProvider));
    }
    std::optional<std::string> source = ConnectionStringValue(pairs, "Data Source");
    if (!source || source->empty()) {
        throw EDatabaseError(messages::NoDataSource());
    }
    return *source;
}

TADOTable::TADOTable(TComponent* owner) : TCustomADODataSet(owner) {}

void TADOTable::SetTableName(const std::string& tableName) {
    if (tableName == tableName_) {
        return;
    }
    CheckInactive(messages::ClosedOnly::TableName);
    tableName_ = tableName;
}

std::string TADOTable::Subject() const {
    return messages::InTable(tableName_);
}

std::string TADOTable::ClosedMessage() const {
    return messages::TableClosed(tableName_, !ConnectionString().empty());
}

std::unique_ptr<arsenal::data::RecordSource> TADOTable::CreateSource() {
    std::string path = DatabasePath();
    if (tableName_.empty()) {
        throw EDatabaseError(messages::NoTableName(Name()));
    }
    auto connection = arsenal::data::OpenConnection(path, arsenal::data::CurrentConnectPrompts());
    NoteEditableCopy(connection->OffersEditableCopy());
    const std::string stored = connection->ResolveTable(tableName_);
    std::unique_ptr<arsenal::data::RecordSource> source = connection->OpenTable(stored);
    // The members change only after ResolveTable and OpenTable have succeeded, so an exception
    // from either leaves the earlier connection and name in place. They must be set before
    // FindReferences, which reads both.
    connection_ = std::move(connection);
    storedName_ = stored;
    references_.reset();
    // Found while the database is at hand, so that a write later asks it nothing more; a database
    // that cannot say now is asked again when a reference is next needed.
    try {
        FindReferences(source->Fields());
    } catch (const EDatabaseError&) {
        // Left unset rather than empty: Reference takes unset as a sign to ask again, while a
        // filled list is final until the next open or close.
        references_.reset();
    }
    return source;
}

// Builds one slot per field, null where the field has no reference: with three fields and a
// reference on the second, the list is null, lookup, null. Field names must match exactly, and a
// later reference on the same field replaces an earlier one. The list is moved into references_
// only when complete, so an exception leaves the cache as it was.
void TADOTable::FindReferences(const std::vector<arsenal::data::FieldDef>& fields) const {
    std::vector<std::shared_ptr<arsenal::data::ReferenceLookup>> found(fields.size());
    for (arsenal::data::Reference& r : arsenal::data::FindReferences(*connection_, storedName_)) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == r.field) {
                found[i] = std::make_shared<arsenal::data::ReferenceLookup>(connection_, r);
            }
        }
    }
    references_ = std::move(found);
}

void TADOTable::SourceClosed() {
    references_.reset();
    connection_.reset();
}

std::shared_ptr<arsenal::data::ReferenceLookup> TADOTable::Reference(int field) const {
    if (!Active() || !connection_ || field < 0 || field >= FieldCount()) {
        return nullptr;
    }
    // Reached when the search at opening failed. An error from this second attempt goes to the
    // caller, unlike the one swallowed in CreateSource.
    if (!references_) {
        std::vector<arsenal::data::FieldDef> fields;
        for (int i = 0; i < FieldCount(); ++i) {
            fields.push_back(Fields(i)->Def());
        }
        FindReferences(fields);
    }
    const auto& found = *references_;
    // The list may have been sized by the source's own fields, so the index is checked against it
    // as well as against FieldCount.
    return static_cast<size_t>(field) < found.size() ? found[static_cast<size_t>(field)] : nullptr;
}

TParameter& TParameters::Items(int index) {
    if (index < 0 || index >= Count()) {
        throw EDatabaseError(messages::NoParameterNumber(index, Count()));
    }
    return *params_[static_cast<size_t>(index)];
}

TParameter* TParameters::FindParam(const std::string& name) {
    for (auto& p : params_) {
        if (arsenal::SameName(p->Name(), name)) {
            return p.get();
        }
    }
    return nullptr;
}

TParameter& TParameters::ParamByName(const std::string& name) {
    TParameter* p = FindParam(name);
    if (!p) {
        throw EDatabaseError(messages::ParameterNotFound(name), EDatabaseError::Kind::Missing);
    }
    return *p;
}

// Rebuilds the list with one parameter per distinct name, in order of first appearance. The old
// list stays in place until the end so that FindParam can supply earlier values: if ID held 5 and
// the new text uses id twice, one parameter id results, holding 5. Every old TParameter is then
// destroyed, so references obtained from Items or ParamByName must not be kept across a change of
// text.
void TParameters::ParseSql(const std::string& sql) {
    std::vector<std::unique_ptr<TParameter>> parsed;
    for (const arsenal::data::SqlToken& token : arsenal::data::SqlTokens(sql)) {
        if (token.kind != arsenal::data::SqlToken::Parameter) {
            continue;
        }
        const std::string& name = token.text;
        bool seen = false;
        for (const auto& p : parsed) {
            seen = seen || arsenal::SameName(p->Name(), name);
        }
        if (!seen) {
            auto param = std::make_unique<TParameter>(name);
            if (TParameter* old = FindParam(name)) {
                param->SetValue(old->Value());
            }
            parsed.push_back(std::move(param));
        }
    }
    params_ = std::move(parsed);
}

TADODataSet::TADODataSet(TComponent* owner) : TCustomADODataSet(owner) {}

void TADODataSet::SetCommandText(const std::string& commandText) {
    if (commandText == commandText_) {
        return;
    }
    CheckInactive(messages::ClosedOnly::CommandText);
    commandText_ = commandText;
    // Parsed at once, so that values can be set by name before the dataset is opened.
    parameters_.ParseSql(commandText_);
}

std::string TADODataSet::Subject() const {
    return messages::InQueryResult(Name());
}

std::string TADODataSet::ClosedMessage() const {
    return messages::QueryClosed(Name(), !ConnectionString().empty());
}

std::unique_ptr<arsenal::data::RecordSource> TADODataSet::CreateSource() {
    std::string path = DatabasePath();
    // Held only in this local, unlike the table's connection, so nothing in this class can reach
    // it after the return.
    auto connection = arsenal::data::OpenConnection(path, arsenal::data::CurrentConnectPrompts());
    arsenal::data::QueryParameters params;
    for (int i = 0; i < parameters_.Count(); ++i) {
        params.emplace_back(parameters_.Items(i).Name(), parameters_.Items(i).Value());
    }
    return connection->OpenQuery(commandText_, params);
}
