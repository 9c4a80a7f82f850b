/*
 * Each dataset's CreateSource takes the file path from DatabasePath, opens a connection and
 * returns a record source: a table for TADOTable, a query with its parameters for TADODataSet. The
 * setters ignore an unchanged value and otherwise call CheckInactive before storing the new one.
 * Setting the command text also rebuilds the parameter list, so a parameter can be found only
 * after the text that names it is set.
 */
#include "data/ADODataSet.h"

#include "data/ConnectionString.h"
#include "data/Engine.h"
#include "data/SqlText.h"
#include "data/ValueFormat.h"

TCustomADODataSet::TCustomADODataSet(TComponent* owner) : TDataSet(owner) {}

void TCustomADODataSet::SetConnectionString(const std::string& connectionString) {
    // This test comes before CheckInactive, so setting the same string again is accepted even on
    // an open dataset.
    if (connectionString == connectionString_) {
        return;
    }
    CheckInactive("строку подключения");
    connectionString_ = connectionString;
}

// The checks run in order and the first failure throws: empty string, no provider, wrong provider,
// no file. The path is returned as written; whether the file exists is not looked at here.
std::string TCustomADODataSet::DatabasePath() const {
    using namespace arsenal::data;
    if (connectionString_.empty()) {
        throw EDatabaseError("Missing Connection or ConnectionString");
    }
    ConnectionStringPairs pairs = ParseConnectionString(connectionString_);
    std::optional<std::string> provider = ConnectionStringValue(pairs, "Provider");
    if (!provider || provider->empty()) {
        throw EDatabaseError("В строке подключения не указан поставщик данных (Provider).");
    }
    if (!arsenal::SameName(*provider, kJetProvider)) {
        throw EDatabaseError("Поставщик данных \"" + *provider + "\" не поддерживается: нужен " + kJetProvider + ".");
    }
    std::optional<std::string> source = ConnectionStringValue(pairs, "Data Source");
    if (!source || source->empty()) {
        throw EDatabaseError("В строке подключения не указан файл базы данных (Data Source).");
    }
    return *source;
}

TADOTable::TADOTable(TComponent* owner) : TCustomADODataSet(owner) {}

void TADOTable::SetTableName(const std::string& tableName) {
    if (tableName == tableName_) {
        return;
    }
    CheckInactive("имя таблицы");
    tableName_ = tableName;
}

std::string TADOTable::Subject() const {
    return "в таблице \"" + tableName_ + "\"";
}

std::unique_ptr<arsenal::data::RecordSource> TADOTable::CreateSource() {
    std::string path = DatabasePath();
    if (tableName_.empty()) {
        throw EDatabaseError("Не задано имя таблицы набора данных \"" + Name() + "\".");
    }
    auto connection = arsenal::data::OpenConnection(path, arsenal::data::CurrentConnectPrompts());
    // The engine kind is asked of the opened connection, so this has to follow OpenConnection.
    NoteAccessFile(connection->Kind() == arsenal::data::EngineKind::Access);
    // The name meets the file's tables only here, at opening; SetTableName stores it unchecked.
    return connection->OpenTable(connection->ResolveTable(tableName_));
}

TParameter& TParameters::Items(int index) {
    if (index < 0 || index >= Count()) {
        throw EDatabaseError("Параметра с номером " + std::to_string(index) + " нет: параметров " +
                             std::to_string(Count()) + ".");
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
        throw EDatabaseError("Parameter '" + name + "' not found");
    }
    return *p;
}

// If the list holds id with the value 7, a text with the markers :ID, :name and :id gives two
// parameters: ID, which keeps 7, and name, which is empty. The first spelling in the text wins.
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
            // FindParam still searches the old list, because params_ is replaced only after the
            // loop.
            if (TParameter* old = FindParam(name)) {
                param->SetValue(old->Value());
            }
            parsed.push_back(std::move(param));
        }
    }
    // The old parameters are destroyed here, so pointers and references taken earlier from
    // FindParam, ParamByName or Items must not be used afterwards.
    params_ = std::move(parsed);
}

TADODataSet::TADODataSet(TComponent* owner) : TCustomADODataSet(owner) {}

void TADODataSet::SetCommandText(const std::string& commandText) {
    if (commandText == commandText_) {
        return;
    }
    CheckInactive("текст команды");
    commandText_ = commandText;
    parameters_.ParseSql(commandText_);
}

std::string TADODataSet::Subject() const {
    return "в результате запроса набора данных \"" + Name() + "\"";
}

std::unique_ptr<arsenal::data::RecordSource> TADODataSet::CreateSource() {
    std::string path = DatabasePath();
    auto connection = arsenal::data::OpenConnection(path, arsenal::data::CurrentConnectPrompts());
    arsenal::data::QueryParameters params;
    for (int i = 0; i < parameters_.Count(); ++i) {
        // A parameter that was never given a value goes in as an empty string; it is not left out.
        params.emplace_back(parameters_.Items(i).Name(), parameters_.Items(i).Value());
    }
    return connection->OpenQuery(commandText_, params);
}
