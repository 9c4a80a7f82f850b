/*
 * Runs one SELECT through two prepared statements: stream_ gives the rows, count_ wraps the same
 * text in count(*). The constructor checks the text and takes the fields from the statement's
 * columns; Select rebuilds both statements when the filter or order changes. A reset of stream_
 * ends its read of the file, while read_ remembers how far it had come, so Next can resume after
 * Pause. The store is on the file's list of pending reads for as long as it lives.
 */
#include "data/sqlite/SqliteQueryStore.h"

#include "data/SelectionSql.h"
#include "data/SqlText.h"
#include "data/ValueFormat.h"
#include "data/sqlite/SqliteDialect.h"

#include <algorithm>
#include <cctype>

namespace arsenal::data::sqlite {

namespace {

const char* const kFilterParameter = ":arsenal_filter";

} // namespace

SqliteQueryStore::SqliteQueryStore(std::shared_ptr<SqliteConnection> connection, std::string sql,
                                   QueryParameters params)
    : connection_(std::move(connection)), sql_(SqliteSql().WriteOutPortable(WithoutTrailingSemicolons(sql))),
      params_(std::move(params)) {
    if (sql_.empty()) {
        throw EDatabaseError("Текст команды пуст: выполнять нечего.");
    }
    stream_ = Prepare(sql_);
    sqlite3_stmt* s = stream_->Get();
    // Both tests are needed: INSERT with RETURNING has columns but writes, and BEGIN counts as
    // read only but has no columns.
    if (!sqlite3_stmt_readonly(s) || sqlite3_column_count(s) == 0) {
        throw EDatabaseError("Команда \"" + sql_ +
                             "\" не возвращает строк: набор данных выполняет только запросы на "
                             "выборку.");
    }
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const char* name = sqlite3_column_name(s, i);
        // SQLite gives a declared type only for a column taken straight from a table; for an
        // expression such as count(*) it is null and passes on as an empty type.
        const char* decl = sqlite3_column_decltype(s, i);
        FieldDef def = FieldDefFromDeclaredType(name ? name : "", decl ? decl : "");
        def.readOnly = true;
        fields_.push_back(def);
    }
    // The line break before the bracket matters: a query ending in a "--" comment would otherwise
    // swallow it.
    count_ = Prepare("SELECT count(*) FROM (" + sql_ + "\n)");
    // Registered last, after everything that can throw: a constructor that throws runs no
    // destructor, so the entry would stay behind and point to a dead object.
    AddPendingRead(Path(), this);
}

SqliteQueryStore::~SqliteQueryStore() {
    RemovePendingRead(Path(), this);
}

void SqliteQueryStore::PrepareFailed(const std::string& sql, int rc) const {
    // SQLite says which kind of name it did not find only in its message; the name itself is
    // taken from the text, where SQLite points at it or where the text reads from a table.
    const std::string engine = sqlite3_errmsg(Handle());
    // Message and offset are both read before TableNames() uses the connection, since a later call
    // on the handle can replace them. The offset is -1 when SQLite has no place to point at.
    const int offset = sqlite3_error_offset(Handle());
    const std::vector<SqlToken> tokens = SqlTokens(sql);
    if (engine.rfind("no such table", 0) == 0) {
        std::string missing;
        const std::vector<std::string> stored = connection_->TableNames();
        for (const std::string& table : TablesNamed(tokens)) {
            // Compared as SQLite compares table names, without regard to the case of ASCII
            // letters.
            bool known = std::any_of(stored.begin(), stored.end(), [&](const std::string& s) {
                return sqlite3_stricmp(s.c_str(), table.c_str()) == 0;
            });
            if (!known && missing.empty()) {
                missing = table;
            }
        }
        throw EDatabaseError(missing.empty() ? "В базе данных \"" + Path() + "\" нет таблицы, названной в запросе."
                                             : "В базе данных \"" + Path() + "\" нет таблицы \"" + missing + "\".",
                             EDatabaseError::Kind::Missing, rc & 0xFF, rc);
    }
    if (engine.rfind("no such column", 0) == 0) {
        const std::string column = offset >= 0 ? NameAt(tokens, static_cast<size_t>(offset)) : "";
        throw EDatabaseError(column.empty() ? "В базе данных \"" + Path() + "\" нет поля, названного в запросе."
                                            : "В базе данных \"" + Path() + "\" нет поля \"" + column +
                                                  "\", названного в запросе.",
                             EDatabaseError::Kind::Missing, rc & 0xFF, rc);
    }
    // These are troubles of the file, not of the query's text, so they get the file's own
    // sentences. The low byte is the primary code: 517, a kind of busy, gives 5, SQLITE_BUSY.
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED || (rc & 0xFF) == SQLITE_CORRUPT) {
        throw SqliteError(Handle(), rc, Path());
    }
    // Where SQLite stopped reading is told by the word there; its English wording is left out.
    const auto at = std::find_if(tokens.begin(), tokens.end(), [&](const SqlToken& t) {
        return offset >= 0 && t.offset == static_cast<size_t>(offset);
    });
    const std::string where = at != tokens.end() ? "ошибка в тексте запроса у «" + at->text + "»"
                                                 : "SQLite не принял его текст (код " + std::to_string(rc) + ")";
    throw EDatabaseError("Запрос к базе данных \"" + Path() + "\" не выполнен: " + where + ".",
                         EDatabaseError::Kind::Other, rc & 0xFF, rc);
}

std::unique_ptr<Statement> SqliteQueryStore::Prepare(const std::string& sql) const {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // This first preparation serves only to check the text and to find where its first statement
    // ends; its result is dropped at once, and the Statement below is made from the same text.
    int rc = sqlite3_prepare_v2(Handle(), sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK) {
        PrepareFailed(sql, rc);
    }
    // For "SELECT 1; SELECT 2" the tail is " SELECT 2", which is refused; blanks and semicolons
    // alone pass.
    if (tail && std::string(tail).find_first_not_of(" \t\r\n;") != std::string::npos) {
        throw EDatabaseError("Текст команды содержит больше одного запроса: выполняется только один.");
    }
    auto stmt = std::make_unique<Statement>(Handle(), sql, Path());
    sqlite3_stmt* s = stmt->Get();
    for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
        const char* raw_name = sqlite3_bind_parameter_name(s, i);
        std::string name = raw_name ? raw_name : "";
        // ":arsenal_filter2" takes filterValues_[2], so EffectiveSql must have filled the list
        // before its text comes here.
        if (name.rfind(kFilterParameter, 0) == 0) {
            // The filter's own markers, numbered as written.
            stmt->Bind(i, filterValues_.at(std::stoul(name.substr(std::string(kFilterParameter).size()))));
            continue;
        }
        // Drops the leading sign, so ":year" looks for "year". A bare "?" has no name and is
        // reported as "?" when nothing matches.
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
            throw EDatabaseError("Параметр \"" + (name.empty() ? "?" : name) + "\" запроса не задан.",
                                 EDatabaseError::Kind::Missing);
        }
    }
    return stmt;
}

std::string SqliteQueryStore::EffectiveSql() {
    // Marker numbers are positions in this list, so it has to start empty for each new text.
    filterValues_.clear();
    // Named markers, apart from the query's own parameters.
    return QuerySelectionSql(SqliteSql(), sql_, fields_, filter_, order_, [this](const Value& v) {
        filterValues_.push_back(v);
        return kFilterParameter + std::to_string(filterValues_.size() - 1);
    });
}

void SqliteQueryStore::Select(const RowFilter& filter, const RowOrder& order) {
    // Two filters that are not empty are not compared but treated as a change. When nothing
    // changed, the statements and read_ stay as they are and a read under way goes on.
    const bool same = filter.Empty() && filter_.Empty() && order == order_;
    filter_ = filter;
    order_ = order;
    if (!same) {
        const std::string sql = EffectiveSql();
        stream_ = Prepare(sql);
        count_ = Prepare("SELECT count(*) FROM (" + sql + "\n)");
        read_ = 0;
    }
}

std::int64_t SqliteQueryStore::Count() {
    count_->Reset();
    count_->Step();
    std::int64_t n = count_->ColumnInteger(0);
    count_->Reset(); // a finished read keeps no lock on the file
    return n;
}

void SqliteQueryStore::Restart() {
    stream_->Reset();
    read_ = 0;
}

void SqliteQueryStore::Pause() {
    // Unlike Restart, leaves read_ alone: that difference is what tells Next to skip forward.
    stream_->Reset();
}

bool SqliteQueryStore::Next(Row& row) {
    // A statement that is not busy has been reset. With read_ at 3, three rows are stepped over
    // and the fourth is returned; if fewer rows are left by now, the read ends as at the last row.
    if (read_ > 0 && !sqlite3_stmt_busy(stream_->Get())) {
        // Paused since: read again from the start to where it stopped; those rows are known already.
        for (std::int64_t i = 0; i < read_; ++i) {
            if (!stream_->Step()) {
                Restart();
                return false;
            }
        }
    }
    if (!stream_->Step()) {
        // Resetting at the end lets go of the file's lock; a further call of Next would begin
        // again at the first row.
        Restart();
        return false;
    }
    ++read_;
    row.assign(fields_.size(), Value());
    for (size_t f = 0; f < fields_.size(); ++f) {
        row[f] = stream_->Column(static_cast<int>(f));
    }
    return true;
}

} // namespace arsenal::data::sqlite
