#include "data/QueryCursor.h"

#include "data/DatabaseError.h"
#include "data/ValueFormat.h"

#include <cctype>

namespace arsenal::data {

namespace {

const char* const kFilterParameter = ":arsenal_filter";

// The text without trailing blanks and semicolons, so that it can stand inside a subquery.
std::string StripTail(const std::string& sql) {
    size_t end = sql.size();
    while (end > 0 && (std::isspace(static_cast<unsigned char>(sql[end - 1])) || sql[end - 1] == ';')) {
        --end;
    }
    return sql.substr(0, end);
}

} // namespace

QueryCursor::QueryCursor(std::shared_ptr<Database> db, std::string sql, QueryParameters params)
    : db_(std::move(db)), sql_(StripTail(sql)), params_(std::move(params)) {
    if (sql_.empty()) {
        throw EDatabaseError("Текст команды пуст: выполнять нечего.");
    }
    std::unique_ptr<Statement> probe = Prepare(sql_);
    sqlite3_stmt* s = probe->Get();
    if (!sqlite3_stmt_readonly(s) || sqlite3_column_count(s) == 0) {
        throw EDatabaseError("Команда \"" + sql_ +
                             "\" не возвращает строк: набор данных выполняет только запросы на "
                             "выборку.");
    }
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const char* name = sqlite3_column_name(s, i);
        const char* decl = sqlite3_column_decltype(s, i);
        FieldDef def = FieldDefFromDeclaredType(name ? name : "", decl ? decl : "");
        def.readOnly = true;
        fields_.push_back(def);
    }
    Reload();
}

std::unique_ptr<Statement> QueryCursor::Prepare(const std::string& sql) const {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_->Handle(), sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK) {
        std::string engine = sqlite3_errmsg(db_->Handle());
        const std::string noTable = "no such table: ";
        const std::string noColumn = "no such column: ";
        if (engine.rfind(noTable, 0) == 0) {
            throw EDatabaseError("В базе данных \"" + db_->Path() + "\" нет таблицы \"" +
                                 engine.substr(noTable.size()) + "\".");
        }
        if (engine.rfind(noColumn, 0) == 0) {
            throw EDatabaseError("В базе данных \"" + db_->Path() + "\" нет поля \"" + engine.substr(noColumn.size()) +
                                 "\", названного в запросе.");
        }
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED || (rc & 0xFF) == SQLITE_CORRUPT) {
            throw EDatabaseError(EngineMessage(db_->Handle(), rc, db_->Path()));
        }
        throw EDatabaseError("Запрос к базе данных \"" + db_->Path() + "\" не выполнен: " + engine + ".");
    }
    if (tail && std::string(tail).find_first_not_of(" \t\r\n;") != std::string::npos) {
        throw EDatabaseError("Текст команды содержит больше одного запроса: выполняется только один.");
    }
    auto stmt = std::make_unique<Statement>(db_->Handle(), sql, db_->Path());
    sqlite3_stmt* s = stmt->Get();
    for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
        const char* raw_name = sqlite3_bind_parameter_name(s, i);
        std::string name = raw_name ? raw_name : "";
        if (name == kFilterParameter) {
            stmt->BindText(i, filter_ ? filter_->contains : "");
            continue;
        }
        std::string bare = name.empty() ? name : name.substr(1);
        bool found = false;
        for (const auto& [k, v] : params_) {
            if (SameName(k, bare)) {
                stmt->BindText(i, v);
                found = true;
                break;
            }
        }
        if (!found) {
            throw EDatabaseError("Параметр \"" + (name.empty() ? "?" : name) + "\" запроса не задан.");
        }
    }
    return stmt;
}

std::string QueryCursor::EffectiveSql() const {
    if (!filter_ && order_.empty()) {
        return sql_;
    }
    std::string sql = "SELECT * FROM (" + sql_ + "\n)";
    if (filter_) {
        sql += " WHERE arsenal_contains(" + QuoteIdentifier(fields_[static_cast<size_t>(filter_->field)].name) + ", " +
               kFilterParameter + ")";
    }
    if (!order_.empty()) {
        sql += " ORDER BY ";
        for (size_t i = 0; i < order_.size(); ++i) {
            sql += (i ? ", " : "") + QuoteIdentifier(fields_[static_cast<size_t>(order_[i])].name);
        }
    }
    return sql;
}

void QueryCursor::Reload() {
    std::unique_ptr<Statement> c = Prepare("SELECT count(*) FROM (" + EffectiveSql() + "\n)");
    c->Step();
    count_ = static_cast<int>(c->ColumnInteger(0));
    Restart();
}

void QueryCursor::Restart() {
    stream_ = Prepare(EffectiveSql());
    streamPos_ = 0;
    streamDone_ = false;
    window_.clear();
    windowStart_ = 0;
}

void QueryCursor::Configure(const std::optional<RowFilter>& filter, const std::vector<int>& order) {
    filter_ = filter;
    order_ = order;
    Reload();
}

Row QueryCursor::RowAt(int pos) {
    if (pos < 0 || pos >= count_) {
        return Row(fields_.size());
    }
    if (pos < windowStart_) {
        Restart();
    }
    while (!streamDone_ && streamPos_ <= pos) {
        if (!stream_->Step()) {
            streamDone_ = true;
            break;
        }
        Row row(fields_.size());
        for (size_t f = 0; f < fields_.size(); ++f) {
            row[f] = stream_->Column(static_cast<int>(f));
        }
        window_.push_back(std::move(row));
        ++streamPos_;
        if (window_.size() > kWindow) {
            window_.pop_front();
            ++windowStart_;
        }
    }
    size_t i = static_cast<size_t>(pos - windowStart_);
    return i < window_.size() ? window_[i] : Row(fields_.size());
}

std::string QueryCursor::ReadOnlyReason() const {
    return "Строки результата запроса изменять нельзя: это выборка, а не таблица.";
}

int QueryCursor::Insert(const Row&, const std::vector<bool>&) {
    throw EDatabaseError(ReadOnlyReason());
}

int QueryCursor::Update(int, const Row&, const std::vector<bool>&) {
    throw EDatabaseError(ReadOnlyReason());
}

void QueryCursor::Delete(int) {
    throw EDatabaseError(ReadOnlyReason());
}

} // namespace arsenal::data
