/*
 * Runs one query on a PostgreSQL connection and hands out its rows one at a time from a
 * server-side cursor. The constructor prepares the text and derives the fields, Count declares the
 * cursor, and Next fills window_ from it, declaring one itself when none is live. cursor_,
 * generation_ and read_ tell whether that cursor still belongs to the current connection and has
 * been fetched from.
 */
#include "data/pg/PgQueryStore.h"

#include "core/Names.h"
#include "data/SelectionSql.h"
#include "data/SqlText.h"
#include "data/pg/PgDialect.h"
#include "data/pg/StatementText.h"

#include <cctype>

namespace arsenal::data::pg {

namespace {

constexpr const char* kCursor = "arsenal_rows";

} // namespace

PgQueryStore::PgQueryStore(std::shared_ptr<PgDatabase> connection, const std::string& sql,
                           const QueryParameters& params)
    : connection_(std::move(connection)) {
    // The text is later placed inside other statements, where a closing semicolon would be a
    // syntax error.
    const std::string text = WithoutTrailingSemicolons(sql);
    if (text.empty()) {
        throw EDatabaseError("Текст команды пуст: выполнять нечего.");
    }
    Catalog& names = connection_->Names();
    PgStatement prepared = PrepareStatement(text, [&](const std::string& w) { return names.StoredName(w); });
    sql_ = prepared.sql;
    for (std::string& value : BoundValues(prepared, params)) {
        params_.push_back(std::move(value));
    }
    Result described = Db().Describe(sql_);
    if (described.ColumnCount() == 0) {
        throw EDatabaseError("Команда \"" + text +
                             "\" не возвращает строк: набор данных выполняет только запросы на выборку.");
    }
    for (int i = 0; i < described.ColumnCount(); ++i) {
        FieldDef def = described.FieldAt(i);
        // "SELECT *" over a table of Arsenal's schema brings its hidden key: not a field.
        if (def.name == kHiddenKeyColumn && described.SourceTable(i) != 0) {
            continue;
        }
        def.readOnly = true;
        fields_.push_back(def);
        // Keeps both lists in step: with the hidden key in result column 0, field 0 maps to column
        // 1.
        columns_.push_back(i);
    }
}

PgQueryStore::~PgQueryStore() {
    try {
        Close();
    } catch (...) {
        // The connection is given up and connects again when next used.
    }
}

Bound PgQueryStore::Effective() const {
    Bound b;
    // The query's own values go first, since sql_ already refers to them; after two of them, the
    // filter's first value becomes $3.
    b.params = params_;
    b.sql = QuerySelectionSql(PgSql(), sql_, fields_, filter_, order_, b.Binder());
    return b;
}

void PgQueryStore::Select(const RowFilter& filter, const RowOrder& order) {
    filter_ = filter;
    order_ = order;
    Close();
}

std::int64_t PgQueryStore::Declare() {
    Close();
    const Bound b = Effective();
    // Read only: a statement that would change anything is refused by the server.
    Db().ExecOnce("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        // The line break keeps the closing parenthesis out of a -- comment that may end the query.
        const std::int64_t count =
            Db().Exec("SELECT count(*) FROM (" + b.sql + "\n) AS counted", b.params).Integer(0, 0);
        if (Db().Pooled()) {
            // Behind a pooler no cursor may outlive its transaction: the snapshot's transaction
            // stays open while the rows are read, and the read ends it.
            Db().ExecOnce(std::string("DECLARE ") + kCursor + " NO SCROLL CURSOR FOR " + b.sql, b.params);
        } else {
            // At COMMIT the server stores a held cursor's rows, so they stay those of the counted
            // snapshot.
            Db().ExecOnce(std::string("DECLARE ") + kCursor + " NO SCROLL CURSOR WITH HOLD FOR " + b.sql, b.params);
            Db().ExecOnce("COMMIT");
        }
        generation_ = Db().Generation();
        cursor_ = true;
        read_ = false;
        return count;
    } catch (...) {
        if (Db().InTransaction()) {
            Db().ExecOnce("ROLLBACK");
        }
        throw;
    }
}

void PgQueryStore::Close() {
    window_.clear();
    // A cursor of an earlier connection went with it, so there is nothing to close on the server.
    if (cursor_ && generation_ == Db().Generation()) {
        cursor_ = false;
        Db().ExecOnce(Db().InTransaction() ? std::string("ROLLBACK") : std::string("CLOSE ") + kCursor);
    }
    cursor_ = false;
}

std::int64_t PgQueryStore::Count() {
    given_ = 0;
    return Declare();
}

void PgQueryStore::Restart() {
    given_ = 0;
    window_.clear();
    // An unread cursor still stands at its first row and is kept, so the rows read after Count are
    // the ones it counted.
    if (read_) {
        Close();
    }
}

bool PgQueryStore::Next(Row& row) {
    if (window_.empty()) {
        if (!cursor_ || generation_ != Db().Generation()) {
            const bool lost = cursor_;
            Declare();
            // The window is empty here, so given_ equals the rows consumed: after 256 of them the
            // new cursor skips 256 and the fetch begins at row 257.
            if (lost && given_ > 0) {
                // The connection broke mid-way: go on from the row that comes next.
                Db().ExecOnce("MOVE FORWARD " + std::to_string(given_) + " IN " + kCursor);
            }
        }
        Result r = Db().Exec(std::string("FETCH FORWARD ") + std::to_string(kWindow) + " FROM " + kCursor);
        read_ = true;
        for (int i = 0; i < r.RowCount(); ++i) {
            Row values(fields_.size());
            for (size_t f = 0; f < fields_.size(); ++f) {
                values[f] = r.ValueAt(i, columns_[f]);
            }
            window_.push_back(std::move(values));
        }
        if (window_.empty()) {
            // An empty fetch marks the end of the result; closing also ends the transaction kept
            // open behind a pooler.
            Close();
            return false;
        }
    }
    row = std::move(window_.front());
    window_.pop_front();
    ++given_;
    return true;
}

} // namespace arsenal::data::pg
