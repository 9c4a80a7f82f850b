/*
 * Writes a copy of a set of tables into a PostgreSQL database in one transaction, so that a
 * failure before the commit leaves nothing behind. CreateTables comes first: it works out the
 * column types, opens the transaction and creates bare tables. The rows then go in table by table
 * through COPY (BeginRows, Write, EndRows), and Finish adds keys, indexes, references and identity
 * numbering once the rows are there. ReadBack compares the tables' shape with the source and
 * returns a cursor-based reader of the stored rows, which has to be used before Commit. What can't
 * be carried over is collected in leftOut_ instead of stopping the copy.
 */
#include "data/pg/PgTarget.h"

#include "core/Names.h"
#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/SqlText.h"
#include "data/ValueFormat.h"
#include "data/pg/Catalog.h"
#include "data/pg/PeriodOfUse.h"
#include "data/pg/RegisterSchema.h"

#include <algorithm>

namespace arsenal::data::pg {

namespace {

using messages::Quoted;

// The longest name the server keeps whole (NAMEDATALEN - 1 bytes); it cuts longer ones.
constexpr size_t kMaxNameBytes = 63;
// Rows asked for in one FETCH. Next also takes a batch shorter than this as the end of the table.
constexpr int kFetchRows = 10000;
// One fixed name, so a single cursor can be open at a time: Begin closes the last one before it
// declares the next.
constexpr const char* kReadBackCursor = "arsenal_read_back";

// One of the actions a reference may take (the source's words go into the statement as they are).
bool IsAction(const std::string& action) {
    for (const char* known : {"CASCADE", "SET NULL", "SET DEFAULT", "RESTRICT"}) {
        if (action == known) {
            return true;
        }
    }
    // Other words, NO ACTION or an empty string among them, add no clause to the reference, and
    // the server then applies its default, NO ACTION.
    return false;
}

// A value as a message shows it: a number, the start of a text, the size of binary data.
std::string Shown(const CopyValue& v) {
    switch (v.kind) {
    case CopyValue::Null:
        return "NULL";
    case CopyValue::Integer:
        return std::to_string(v.integer);
    case CopyValue::Real:
        return DisplayText(ftFloat, Value::FromReal(v.real));
    case CopyValue::Text: {
        // Checked before anything else is done with the text: the cut below relies on well-formed
        // UTF-8, and broken bytes would spoil the message, so just their count is shown.
        if (!IsValidUtf8(v.bytes)) {
            return "(текст не в UTF-8, " + std::to_string(v.bytes.size()) + " байт)";
        }
        std::string text(v.bytes);
        for (char& c : text) {
            if (static_cast<unsigned char>(c) < 0x20) {
                c = ' '; // a line break or a zero byte would break the message
            }
        }
        // The limit is 40 characters, not bytes: a text of 50 two-byte Cyrillic letters (100
        // bytes) is cut at byte 80.
        if (Utf8Length(text) > 40) {
            size_t cut = 0;
            for (int chars = 0; cut < text.size() && chars < 40; ++chars) {
                ++cut;
                // Bytes of the form 10xxxxxx continue a character; stepping over them keeps the
                // cut from splitting one.
                while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
                    ++cut;
                }
            }
            text = text.substr(0, cut) + "…";
        }
        return "\"" + text + "\"";
    }
    case CopyValue::Blob:
        return "(двоичные данные, " + std::to_string(v.bytes.size()) + " байт)";
    }
    return "";
}

// The copy's rows as the server engine reads them back, in the transaction that wrote them.
class PgReadBack : public RegisterSource {
public:
    PgReadBack(PgConnection& pq, std::vector<CopyTable> tables, std::vector<std::vector<PgColumn>> columns)
        : pq_(pq), tables_(std::move(tables)), columns_(std::move(columns)) {}

    const std::vector<CopyTable>& Tables() const override { return tables_; }

    // Starts reading a table from its first row and drops whatever was left of the one before. An
    // index out of range throws from at(), but by then the old cursor is closed while open_ still
    // says otherwise, so pass an index into Tables().
    void Begin(size_t table) override {
        if (open_) {
            pq_.ExecOnce(std::string("CLOSE ") + kReadBackCursor);
        }
        const CopyTable& t = tables_.at(table);
        std::string columns;
        for (const CopyColumn& c : t.columns) {
            columns += (columns.empty() ? "" : ", ") + QuoteName(c.name);
        }
        // A cursor without HOLD lives inside a transaction, so the one that wrote the rows must
        // still be open. The columns are named in the order of the copy's description, which lets
        // Next match them by position; there is no ORDER BY, so the order of the rows is the
        // server's choice.
        pq_.ExecOnce(std::string("DECLARE ") + kReadBackCursor + " NO SCROLL CURSOR FOR SELECT " + columns + " FROM " +
                     QuoteName(t.name));
        open_ = true;
        done_ = false;
        table_ = table;
        rows_.reset();
        at_ = 0;
        row_.assign(t.columns.size(), CopyValue());
        buffers_.assign(t.columns.size(), std::string());
    }

    // Returns the next row, or null at the end and on further calls after it. The pointer is to
    // row_, which the next call overwrites, so a caller that needs a row for longer has to copy
    // it.
    const CopyRow* Next() override {
        if (!rows_ || at_ == rows_->RowCount()) {
            if (done_) {
                return nullptr;
            }
            rows_ = std::make_unique<Result>(
                pq_.ExecOnce("FETCH FORWARD " + std::to_string(kFetchRows) + " FROM " + kReadBackCursor));
            at_ = 0;
            // A short batch is the last: 25000 rows come as 10000, 10000 and 5000, and no fourth
            // FETCH is sent. With exactly 20000 the second batch is full, so a third FETCH is
            // needed and comes back empty.
            done_ = rows_->RowCount() < kFetchRows;
            if (rows_->RowCount() == 0) {
                return nullptr;
            }
        }
        const std::vector<PgColumn>& columns = columns_[table_];
        for (size_t c = 0; c < row_.size(); ++c) {
            const int column = static_cast<int>(c);
            // Each column converts into its own buffer, so that one field's value does not
            // overwrite another's in the same row.
            row_[c] = rows_->IsNull(at_, column) ? CopyValue()
                                                 : ValueFromServer(columns[c], rows_->View(at_, column), buffers_[c]);
        }
        ++at_;
        return &row_;
    }

private:
    PgConnection& pq_;
    std::vector<CopyTable> tables_;
    std::vector<std::vector<PgColumn>> columns_;
    // Set once a cursor has been declared; tells Begin that there is one to close.
    bool open_ = false;
    // The last batch came short, so Next must not fetch again once it is used up.
    bool done_ = false;
    size_t table_ = 0;
    std::unique_ptr<Result> rows_;
    // The row of rows_ that Next will return, counted from 0 within the batch.
    int at_ = 0;
    CopyRow row_;
    std::vector<std::string> buffers_;
};

} // namespace

// The lease is taken with link_, so link_ has to be initialised first: it must stay declared
// before pq_ in the class.
PgTarget::PgTarget(const std::string& linkPath, PasswordPrompt prompt)
    : link_(ReadPgLink(linkPath)), pq_(LinkState::For(link_, std::move(prompt))->Lease()) {}

PgTarget::~PgTarget() {
    // An unfinished COPY goes before the transaction: while it is running, the connection can't
    // take the statement that would roll back.
    copy_.reset();
    transaction_.reset(); // not committed: the server rolls everything back
}

// Worded in the Russian prepositional case, to stand after "в" in a message.
std::string PgTarget::Where() const {
    return "базе данных " + Quoted(link_.DatabaseName()) + " на сервере " + Quoted(link_.ServerName());
}

// Refuses names the server would cut, since two long names could become one and the program would
// not find the table by its own name. The length is in bytes: 32 Cyrillic letters make 64 and are
// refused. Index names are not checked here, because MakeKeysAndIndexes can let the server choose
// them.
void PgTarget::CheckNames() const {
    auto check = [](const std::string& name, const std::string& whose, const char* rename) {
        if (name.size() > kMaxNameBytes) {
            throw EDatabaseError("Имя " + whose + " длиннее " + std::to_string(kMaxNameBytes) +
                                 " байт, а длиннее имён сервер PostgreSQL не хранит: переименуйте " + rename +
                                 " в исходной базе данных. Копия не записана.");
        }
    };
    for (const CopyTable& t : tables_) {
        check(t.name, "таблицы " + Quoted(t.name), "таблицу");
        for (const CopyColumn& c : t.columns) {
            check(c.name, "поля " + Quoted(c.name) + " таблицы " + Quoted(t.name), "поле");
            // The hidden key is added just to tables without a primary key, so in a table that has
            // one a field of this name does no harm.
            if (t.primaryKey.empty() && c.name == kHiddenKeyColumn) {
                throw EDatabaseError("У таблицы " + Quoted(t.name) + " нет первичного ключа, и на сервере ей нужен " +
                                     "скрытый ключ " + Quoted(c.name) +
                                     ", но поле с таким именем в ней уже есть. Копия не записана.");
            }
        }
    }
}

// Must run before the first CREATE TABLE, or it would find the copy's own tables. It also fills
// takenNames_, which MakeKeysAndIndexes uses to name indexes.
void PgTarget::CheckFree() {
    Result schema = pq_->ExecOnce("SELECT pg_catalog.current_schema()");
    // The server gives NULL when no schema of search_path exists; a CREATE TABLE without a schema
    // would then have nowhere to go.
    if (schema.IsNull(0, 0)) {
        throw EDatabaseError("В " + Where() +
                             " нет схемы для новых таблиц: ни одной схемы из search_path пользователя " +
                             Quoted(pq_->User()) + " не существует. Копия не записана.");
    }
    // What the program would take for one of the tables (a table, view, ... it sees, the name
    // matched regardless of case), and every name of the schema the tables go into.
    Result r = pq_->ExecOnce("SELECT c.relname, n.nspname = pg_catalog.current_schema(),"
                             " c.relkind IN ('r', 'p', 'v', 'm', 'f') AND pg_catalog.pg_table_is_visible(c.oid)"
                             " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                             " WHERE n.nspname = pg_catalog.current_schema()"
                             " OR (c.relkind IN ('r', 'p', 'v', 'm', 'f') AND pg_catalog.pg_table_is_visible(c.oid))");
    std::vector<std::string> taken;
    for (const CopyTable& t : tables_) {
        for (int i = 0; i < r.RowCount(); ++i) {
            const std::string name = r.Text(i, 0);
            // Two kinds of clash. A visible table or view counts when SameName matches, whichever
            // schema it is in. In the target schema any relation counts, indexes and sequences
            // too, since they share one set of names with tables, but there the name must be
            // exactly equal.
            if ((r.Bool(i, 2) && SameName(name, t.name)) || (r.Bool(i, 1) && name == t.name)) {
                taken.push_back(name);
                // One match is enough: a table is reported once even if several relations clash
                // with it.
                break;
            }
        }
    }
    if (!taken.empty()) {
        throw EDatabaseError("В " + Where() + " уже есть " + (taken.size() == 1 ? "таблица " : "таблицы ") +
                                 Join(taken, ", ", Quoted) +
                                 ": копия записывается только в базу данных, где нет таблиц с такими именами. "
                                 "Ничего не изменено.",
                             EDatabaseError::Kind::Constraint);
    }
    for (int i = 0; i < r.RowCount(); ++i) {
        if (r.Bool(i, 1)) {
            takenNames_.push_back(r.Text(i, 0));
        }
    }
}

// Builds the statement and, on the way, adds to leftOut_ what it can't carry, so a second call for
// the same table would list those things twice. The primary key is left to MakeKeysAndIndexes,
// after the rows are in.
std::string PgTarget::CreateTableSql(size_t table) {
    const CopyTable& t = tables_[table];
    std::string sql = "CREATE TABLE " + QuoteName(t.name) + " (";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        const CopyColumn& c = t.columns[i];
        sql += (i ? ", " : "") + QuoteName(c.name) + " " + columns_[table][i].TypeSql();
        if (c.notNull) {
            sql += " NOT NULL";
        }
        if (identity_[table] == static_cast<int>(i)) {
            sql += " GENERATED BY DEFAULT AS IDENTITY"; // the value a new row is given
            // The server refuses a column with both an identity and a default, so the default is
            // passed over here.
            continue;
        }
        std::string value;
        // Three outcomes: false means the default can't be expressed and is listed as left out;
        // true with an empty value means there is nothing to write; otherwise the value becomes
        // the DEFAULT.
        if (!PgDefault(columns_[table][i], c.defaultSql, value)) {
            leftOut_.push_back("значение по умолчанию поля " + Quoted(c.name) + " таблицы " + Quoted(t.name) + " (" +
                               c.defaultSql + ")");
        } else if (!value.empty()) {
            sql += " DEFAULT " + value;
        }
    }
    if (t.primaryKey.empty()) {
        sql += ", " + HiddenKeyColumnDefinition();
    }
    for (const std::string& check : t.checks) {
        sql += ", CHECK (" + check + ")";
    }
    // A computed field arrives as a plain one with its values, and the like: said, not hidden.
    leftOut_.insert(leftOut_.end(), t.beyondDescription.begin(), t.beyondDescription.end());
    return sql + ")";
}

// columns_ and identity_ get one entry per table, in the order of tables_; the other methods use
// the same index for all three.
void PgTarget::CreateTables(const std::vector<CopyTable>& tables) {
    tables_ = tables;
    columns_.clear();
    identity_.clear();
    for (const CopyTable& t : tables_) {
        std::vector<PgColumn> columns;
        for (const CopyColumn& c : t.columns) {
            columns.push_back(PgColumn::For(c.type));
        }
        columns_.push_back(std::move(columns));
        // A lone INTEGER key numbers new rows in a file; the server's identity does it here.
        const bool numbering =
            t.primaryKey.size() == 1 && UpperAscii(t.columns[static_cast<size_t>(t.primaryKey[0])].type) == "INTEGER";
        // The column's position, or -1 for no numbering. A single key declared "integer" gives its
        // position; one declared "INT", or a key of two columns, gives -1.
        identity_.push_back(numbering ? t.primaryKey[0] : -1);
    }
    // Needs nothing from the server, so a bad name is reported before a transaction is opened.
    CheckNames();
    transaction_ = std::make_unique<BulkTransaction>(*pq_);
    // Binary values read back as hex, and literals read as written, whatever the server's settings.
    pq_->ExecOnce("SET LOCAL bytea_output = 'hex'");
    // SET LOCAL holds until the transaction ends and has no effect outside one, so both settings
    // must come after the BulkTransaction and are gone when the connection is used again.
    pq_->ExecOnce("SET LOCAL standard_conforming_strings = on");
    CheckFree();
    for (size_t t = 0; t < tables_.size(); ++t) {
        pq_->ExecOnce(CreateTableSql(t));
    }
}

// Gives the row as the server's column types will hold it, or throws at the first value that would
// lose something. The result is kept_, overwritten by the next call. Calls are counted from 1
// after BeginRows, and that count is the row number in the message.
const CopyRow& PgTarget::Kept(const CopyRow& row) {
    ++row_;
    const CopyTable& t = tables_[table_];
    for (size_t i = 0; i < row.size(); ++i) {
        // An empty answer means the value can be kept; otherwise it is the reason, ready for the
        // message.
        const std::string why = KeepValue(columns_[table_][i], row[i], kept_[i], buffers_[i]);
        if (!why.empty()) {
            throw EDatabaseError("Значение " + Shown(row[i]) + " поля " + Quoted(t.columns[i].name) + " таблицы " +
                                     Quoted(t.name) + " (строка " + std::to_string(row_) +
                                     ") нельзя перенести на сервер без потерь: " + why + ". Копия не записана.",
                                 EDatabaseError::Kind::Constraint);
        }
    }
    return kept_;
}

void PgTarget::BeginRows(size_t table) {
    // The connection carries one COPY at a time, so the previous table's is finished first. It has
    // to happen before table_ changes, because EndRows names tables_[table_] if it fails.
    EndRows();
    table_ = table;
    row_ = 0;
    const CopyTable& t = tables_.at(table);
    kept_.assign(t.columns.size(), CopyValue());
    buffers_.assign(t.columns.size(), std::string());
    std::vector<std::string> names;
    for (const CopyColumn& c : t.columns) {
        names.push_back(c.name);
    }
    copy_ = std::make_unique<CopyIn>(*pq_, t.name, names);
}

// Needs an open COPY from BeginRows. Values go in the order of the table's columns, the order
// BeginRows named them in.
void PgTarget::Write(const CopyRow& row) {
    const std::vector<PgColumn>& columns = columns_[table_];
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i].kind == CopyValue::Null) {
            copy_->Null();
        } else {
            // scratch_ is shared by the fields, so each text is handed to the COPY before the next
            // one is converted.
            copy_->Field(PgText(columns[i], row[i], scratch_));
        }
    }
    copy_->EndRow();
}

// Does nothing when no COPY is open, which lets BeginRows and Finish call it without asking.
void PgTarget::EndRows() {
    if (!copy_) {
        return;
    }
    // Taken out of copy_ first, so that a failed Finish leaves copy_ empty and a later EndRows
    // doesn't try to finish it again.
    std::unique_ptr<CopyIn> copy = std::move(copy_);
    try {
        copy->Finish();
    } catch (const EDatabaseError& e) {
        // Adds the table's name but keeps the kind and SQLSTATE, so callers can still tell a lost
        // connection from a refused row.
        throw EDatabaseError("Таблица " + Quoted(tables_[table_].name) + " не скопирована на сервер. " + e.what(),
                             e.GetKind(), 0, 0, e.SqlState());
    }
}

// Run after the rows are in: the server builds each index once over the whole table instead of
// updating it row by row. Duplicate values under a primary key or unique index make the statement
// fail here.
void PgTarget::MakeKeysAndIndexes(size_t table) {
    const CopyTable& t = tables_[table];
    const std::string name = QuoteName(t.name);
    pq_->ExecOnce("ALTER TABLE " + name + " ADD PRIMARY KEY (" +
                  (t.primaryKey.empty() ? std::string(kHiddenKeyColumn) : QuotedColumns(t, t.primaryKey)) + ")");
    for (const CopyIndex& index : t.indexes) {
        if (index.columns.empty()) {
            continue; // on an expression or some rows only, in an SQLite dialect: listed as not carried
        }
        // The index keeps its name where the schema has room for it; else the server names it.
        const bool free = index.name.size() <= kMaxNameBytes &&
                          std::find(takenNames_.begin(), takenNames_.end(), index.name) == takenNames_.end() &&
                          std::none_of(tables_.begin(), tables_.end(),
                                       [&](const CopyTable& other) { return other.name == index.name; });
        std::string sql = index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        // Without a name the statement reads CREATE INDEX ON ..., and the server picks a free one.
        if (free) {
            sql += QuoteName(index.name) + " ";
            // Noted so that a later index of the same name is left to the server to name, instead
            // of failing and ending the whole copy.
            takenNames_.push_back(index.name);
        }
        pq_->ExecOnce(sql + "ON " + name + " (" + QuotedColumns(t, index.columns, index.descending) + ")");
    }
    const std::optional<LogDates> dates = LogDatesOf(t);
    // The period indexes are made just when both date columns became timestamps on the server; a
    // date column stored as another type gets none.
    if (dates && columns_[table][static_cast<size_t>(dates->take)].kind == PgColumn::Timestamp &&
        columns_[table][static_cast<size_t>(dates->put)].kind == PgColumn::Timestamp) {
        std::vector<std::string> key;
        for (int k : t.primaryKey) {
            key.push_back(t.columns[static_cast<size_t>(k)].name);
        }
        // A table without a primary key was given the hidden one, which stands in for it here.
        if (key.empty()) {
            key.push_back(kHiddenKeyColumn);
        }
        for (const LogIndex& index : PeriodIndexes(t.name, t.columns[static_cast<size_t>(dates->take)].name,
                                                   t.columns[static_cast<size_t>(dates->put)].name, key)) {
            pq_->ExecOnce(index.sql);
        }
    }
}

// Adds the table's foreign keys. One whose parent isn't in the copy, or whose columns don't pair
// up, goes to leftOut_; one the server refuses stops the copy.
void PgTarget::MakeReferences(size_t table) {
    const CopyTable& t = tables_[table];
    for (const CopyReference& r : t.references) {
        auto parent = std::find_if(tables_.begin(), tables_.end(),
                                   [&](const CopyTable& p) { return SameName(p.name, r.parent); });
        std::vector<std::string> parentColumns = r.parentColumns;
        // A reference that names no parent columns means the parent's primary key, as in SQL.
        if (parentColumns.empty() && parent != tables_.end()) {
            for (int k : parent->primaryKey) {
                parentColumns.push_back(parent->columns[static_cast<size_t>(k)].name);
            }
        }
        // Columns must pair one to one: two columns pointing to a parent with a one-column key are
        // left out, and so is a reference without named columns to a parent that has no primary
        // key.
        if (parent == tables_.end() || parentColumns.size() != r.columns.size()) {
            leftOut_.push_back("ссылка таблицы " + Quoted(t.name) + " на таблицу " + Quoted(r.parent) +
                               ", у которой в копии нет ключа для неё");
            continue;
        }
        std::string sql = "ALTER TABLE " + QuoteName(t.name) + " ADD FOREIGN KEY (" + QuotedColumns(t, r.columns) +
                          ") REFERENCES " + QuoteName(parent->name) + " (";
        for (size_t i = 0; i < parentColumns.size(); ++i) {
            sql += (i ? ", " : "") + QuoteName(parentColumns[i]);
        }
        sql += ")";
        if (IsAction(r.onUpdate)) {
            sql += " ON UPDATE " + r.onUpdate;
        }
        if (IsAction(r.onDelete)) {
            sql += " ON DELETE " + r.onDelete;
        }
        try {
            pq_->ExecOnce(sql);
        } catch (const StatementError& e) {
            // 23503 is a foreign key violation: adding the constraint checks the rows already
            // stored, and some have no parent row. The failed statement has also aborted the
            // transaction, so going on without this reference is not possible.
            if (e.SqlState() == "23503") {
                throw EDatabaseError("В таблице " + Quoted(t.name) +
                                         " есть строки, ссылающиеся на несуществующие строки таблицы " +
                                         Quoted(parent->name) + ": копия не записана.",
                                     EDatabaseError::Kind::Constraint, 0, 0, e.SqlState());
            }
            throw EDatabaseError("Ссылку таблицы " + Quoted(t.name) + " на таблицу " + Quoted(parent->name) +
                                     " не удаётся создать на сервере. " + e.what() + " Копия не записана.",
                                 e.GetKind(), 0, 0, e.SqlState());
        }
    }
}

// Keys of all tables come before any reference, because a foreign key needs a unique key on its
// parent, and the parent may stand later in the list or refer back to the child.
void PgTarget::Finish() {
    EndRows();
    for (size_t t = 0; t < tables_.size(); ++t) {
        MakeKeysAndIndexes(t);
    }
    for (size_t t = 0; t < tables_.size(); ++t) {
        MakeReferences(t);
    }
    for (size_t t = 0; t < tables_.size(); ++t) {
        // Position 0 is a real column; -1 marks a table without numbering.
        if (identity_[t] >= 0) {
            ContinueIdentity(*pq_, tables_[t].name, tables_[t].columns[static_cast<size_t>(identity_[t])].name,
                             tables_[t].sequence);
        }
    }
}

// The server engine's view of each table: its fields by name and type, as the file engine shows
// the source's (a column of a type the file engine cannot show is left to the values' check).
void PgTarget::CheckShape() {
    Catalog catalog(*pq_);
    const std::vector<PgTable> onServer = catalog.Tables();
    for (const CopyTable& t : tables_) {
        auto found = std::find_if(onServer.begin(), onServer.end(), [&](const PgTable& s) { return s.name == t.name; });
        if (found == onServer.end()) {
            throw EDatabaseError("Копия на сервере не совпала с исходной базой данных: в " + Where() +
                                 " не видно таблицы " + Quoted(t.name) + ". Копия не записана.");
        }
        const PgTableShape shape = catalog.Shape(*found);
        // The counts are compared first, which keeps shape.fields[i] within range below. Fields
        // must match in order as well. For a table with the hidden key, the counts agree only if
        // the catalog's shape leaves that column out.
        bool same = shape.fields.size() == t.columns.size();
        for (size_t i = 0; same && i < t.columns.size(); ++i) {
            const FieldDef source = FieldDefFromDeclaredType(t.columns[i].name, t.columns[i].type);
            const FieldDef& copy = shape.fields[i];
            // The size is compared with the one PgColumn derives from the declared type, not with
            // source.size. When the source type is ftUnknown, the name alone has to match.
            same = copy.name == source.name &&
                   (source.type == ftUnknown ||
                    (copy.type == source.type && copy.size == PgColumn::For(t.columns[i].type).size));
        }
        if (!same) {
            std::vector<std::string> names;
            for (const FieldDef& f : shape.fields) {
                names.push_back(f.name);
            }
            throw EDatabaseError("Копия на сервере не совпала с исходной базой данных: поля таблицы " + Quoted(t.name) +
                                 " на сервере (" + Join(names, ", ", Quoted) +
                                 ") не те, что в исходной. Копия не записана.");
        }
    }
}

// Call it after the last COPY has ended, since it queries the same connection. The reader has its
// own copies of the descriptions but uses this object's connection and open transaction, so it
// must be done with before Commit and must not outlive the target.
std::unique_ptr<RegisterSource> PgTarget::ReadBack() {
    CheckShape();
    return std::make_unique<PgReadBack>(*pq_, tables_, columns_);
}

void PgTarget::Commit() {
    try {
        transaction_->Commit();
    } catch (const EDatabaseError& e) {
        // Other errors are passed on as they are. When the connection breaks, the server may have
        // carried out the commit before its answer was lost, so the message claims neither outcome
        // and tells the user to look for the tables.
        if (e.GetKind() != EDatabaseError::Kind::Connection) {
            throw;
        }
        throw EDatabaseError("Связь с сервером " + Quoted(link_.ServerName()) +
                                 " прервалась в тот момент, когда копия записывалась окончательно: записана ли она, "
                                 "неизвестно. Проверьте, есть ли её таблицы в базе данных " +
                                 Quoted(link_.DatabaseName()) + ".",
                             EDatabaseError::Kind::Connection);
    }
}

} // namespace arsenal::data::pg
