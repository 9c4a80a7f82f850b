#include "data/ADODataSet.h"

#include "data/ConnectionString.h"
#include "data/Engine.h"
#include "data/ValueFormat.h"

#include <cctype>

TCustomADODataSet::TCustomADODataSet(TComponent* owner) : TDataSet(owner) {}

void TCustomADODataSet::SetConnectionString(const std::string& connectionString) {
    if (connectionString == connectionString_) {
        return;
    }
    CheckInactive("строку подключения");
    connectionString_ = connectionString;
}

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
    if (!SameName(*provider, kJetProvider)) {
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
        if (arsenal::data::SameName(p->Name(), name)) {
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

void TParameters::ParseSql(const std::string& sql) {
    std::vector<std::unique_ptr<TParameter>> parsed;
    auto isNameChar = [](unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; };
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : c;
            ++i;
            while (i < sql.size()) {
                if (sql[i] == close) {
                    if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            size_t nl = sql.find('\n', i);
            i = nl == std::string::npos ? sql.size() : nl + 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 2;
        } else if (c == ':' && i + 1 < sql.size() && isNameChar(static_cast<unsigned char>(sql[i + 1]))) {
            size_t start = ++i;
            while (i < sql.size() && isNameChar(static_cast<unsigned char>(sql[i]))) {
                ++i;
            }
            std::string name = sql.substr(start, i - start);
            bool seen = false;
            for (const auto& p : parsed) {
                seen = seen || arsenal::data::SameName(p->Name(), name);
            }
            if (!seen) {
                auto param = std::make_unique<TParameter>(name);
                if (TParameter* old = FindParam(name)) {
                    param->SetValue(old->Value());
                }
                parsed.push_back(std::move(param));
            }
        } else {
            ++i;
        }
    }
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
        params.emplace_back(parameters_.Items(i).Name(), parameters_.Items(i).Value());
    }
    return connection->OpenQuery(commandText_, params);
}
