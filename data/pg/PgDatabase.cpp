/*
 * Opens a register kept on a PostgreSQL server and hands out its tables and queries as record
 * sources. Open reads the link, leases a connection from the link's shared state and settles once
 * whether changes are refused; later calls resolve names through the catalog and run on that same
 * connection. A table with a key goes to a keyset cursor, while keyless tables and free queries go
 * through a query cursor. ReadRows uses neither cursor and copies its rows out at once. Stores are
 * built with shared_from_this, so the object has to be owned by a shared_ptr.
 */
#include "data/pg/PgDatabase.h"

#include "core/Names.h"
#include "data/KeysetCursor.h"
#include "data/Messages.h"
#include "data/QueryCursor.h"
#include "data/pg/LinkState.h"
#include "data/pg/PgQueryStore.h"
#include "data/pg/PgTableStore.h"
#include "data/pg/StatementText.h"

namespace arsenal::data::pg {

namespace {

using messages::Quoted;

} // namespace

// catalog_ is built from the member pq_, because the parameter has been moved from by then. This
// relies on pq_ being declared before catalog_ in the class.
PgDatabase::PgDatabase(std::string path, std::shared_ptr<PgConnection> pq)
    : path_(std::move(path)), pq_(std::move(pq)), catalog_(*pq_) {}

std::shared_ptr<PgDatabase> PgDatabase::Open(const std::string& path, const ConnectPrompts& prompts) {
    PgLink link = ReadPgLink(path);
    std::shared_ptr<PgConnection> pq = LinkState::For(link, prompts.password, prompts.confirm)->Lease();
    // make_shared cannot reach the private constructor, hence the plain new.
    std::shared_ptr<PgDatabase> c(new PgDatabase(path, std::move(pq)));
    Result r = c->Db().Exec("SELECT pg_is_in_recovery(), current_setting('transaction_read_only') = 'on'");
    const std::string server = Quoted(link.ServerName());
    // A standby reports transaction_read_only as on too, so recovery is tested first; in the other
    // order the clerk would be told that the user's settings are the cause.
    if (r.Bool(0, 0)) {
        c->readOnlyReason_ = "Сервер " + server +
                             " — резервный: он только повторяет изменения главного сервера, изменять данные на нём "
                             "нельзя.";
    } else if (r.Bool(0, 1)) {
        c->readOnlyReason_ = "Пользователь " + Quoted(c->Db().User()) + " на сервере " + server +
                             " работает только на чтение (так настроен сервер): изменять данные нельзя.";
    }
    return c;
}

std::string PgDatabase::Where() const {
    const PgLink& link = pq_->Link();
    return "в базе данных " + Quoted(link.DatabaseName()) + " на сервере " + Quoted(link.ServerName());
}

std::vector<std::string> PgDatabase::TableNames() {
    std::vector<std::string> names;
    for (const PgTable& t : catalog_.Tables()) {
        names.push_back(t.name);
    }
    return names;
}

std::string PgDatabase::ResolveTable(const std::string& name) {
    return catalog_.Resolve(name).name;
}

std::unique_ptr<RecordSource> PgDatabase::OpenTable(const std::string& name) {
    const PgTable table = catalog_.Resolve(name);
    PgTableShape shape = catalog_.Shape(table);
    if (shape.key.empty()) {
        // Rows that cannot be told apart are still shown, in the order the server gives them.
        auto store = std::make_unique<PgQueryStore>(shared_from_this(), "SELECT * FROM " + QuoteName(table.name),
                                                    QueryParameters{});
        // The reason that holds for the whole connection outranks the table's own.
        return std::make_unique<QueryCursor>(std::move(store),
                                             readOnlyReason_.empty() ? shape.readOnlyReason : readOnlyReason_);
    }
    if (shape.fields.empty()) {
        throw EDatabaseError("В таблице " + Quoted(table.name) + " " + Where() + " нет полей.");
    }
    return std::make_unique<KeysetCursor>(std::make_unique<PgTableStore>(shared_from_this(), table, std::move(shape)));
}

std::string PgDatabase::InKeyOrder(const std::string& sql) {
    // The semicolons go first because ORDER BY is appended to this text, and nothing may follow a
    // statement's end.
    const std::string text = WithoutTrailingSemicolons(sql);
    const std::vector<SqlToken> t = SqlTokens(text);
    const auto word = [](const SqlToken& token, const char* w) {
        return token.kind == SqlToken::Word && arsenal::SameName(token.text, w);
    };
    // Exactly four tokens pass: SELECT, *, FROM and a name. A column list or a WHERE changes the
    // count or the shape, and the query goes back untouched.
    if (t.size() != 4 || !word(t[0], "SELECT") || t[1].kind != SqlToken::Symbol || t[1].text != "*" ||
        !word(t[2], "FROM") || (t[3].kind != SqlToken::Word && t[3].kind != SqlToken::QuotedName)) {
        return sql;
    }
    std::vector<std::string> key;
    try {
        key = catalog_.Shape(catalog_.Resolve(t[3].text)).key;
    } catch (const EDatabaseError&) {
        return sql; // the query itself says what is missing
    }
    if (key.empty()) {
        return sql;
    }
    std::string ordered = text + " ORDER BY ";
    for (size_t i = 0; i < key.size(); ++i) {
        ordered += (i ? ", " : "") + QuoteName(key[i]);
    }
    return ordered;
}

std::unique_ptr<RecordSource> PgDatabase::OpenQuery(const std::string& sql, const QueryParameters& params) {
    return std::make_unique<QueryCursor>(std::make_unique<PgQueryStore>(shared_from_this(), InKeyOrder(sql), params));
}

std::vector<DeclaredReference> PgDatabase::DeclaredReferences(const std::string& table) {
    return catalog_.References(catalog_.Resolve(table));
}

std::vector<FieldDef> PgDatabase::TableFields(const std::string& table) {
    return catalog_.Shape(catalog_.Resolve(table)).fields;
}

// Runs the statement to its end and only then applies the limit: it caps the rows copied, not the
// work of the server. A limit of 0 or less gives no rows, though the statement has still run.
std::vector<Row> PgDatabase::ReadRows(const std::string& sql, const QueryParameters& params, int limit) {
    const PgStatement prepared =
        PrepareStatement(WithoutTrailingSemicolons(sql), [&](const std::string& w) { return catalog_.StoredName(w); });
    std::vector<Param> values;
    for (std::string& value : BoundValues(prepared, params)) {
        values.push_back(std::move(value));
    }
    Result r = Db().Exec(prepared.sql, values);
    std::vector<Row> rows;
    for (int i = 0; i < r.RowCount() && i < limit; ++i) {
        Row row(static_cast<size_t>(r.ColumnCount()));
        for (int c = 0; c < r.ColumnCount(); ++c) {
            row[static_cast<size_t>(c)] = r.ValueAt(i, c);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace arsenal::data::pg
