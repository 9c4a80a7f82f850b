/*
 * Opens an Access database through libmdb, describes its user tables for the copy and then hands
 * out their rows. The constructor does all the schema work in a fixed order, because each step
 * uses what the earlier ones set up: the row reader supplies the code page for names, names must
 * decode before tables are read, and relationships are matched against the finished tables. Begin
 * and Next only drive the shared AccessRowReader, which the relationship table is read through as
 * well. What SQL cannot express is collected in leftOut_ as a phrase, while structural damage
 * throws EDatabaseError.
 */
#include "data/access/AccessSource.h"

#include "data/DatabaseError.h"
#include "data/SqlText.h"
#include "data/ValueFormat.h"
#include "data/access/AccessRules.h"
#include "data/access/AccessValues.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace arsenal::data {

// Owns the libmdb handle and the table definitions read through it, and frees the definitions
// before closing the handle. As a finished member it is destroyed even when the AccessSource
// constructor throws, so a damaged file leaks nothing. The reader is declared after it in the
// class and therefore goes first.
struct AccessSource::Handle {
    explicit Handle(MdbHandle* h) : mdb(h) {}
    ~Handle() {
        for (MdbTableDef* t : owned) {
            mdb_free_tabledef(t);
        }
        mdb_close(mdb);
    }
    MdbHandle* mdb;
    std::vector<MdbTableDef*> owned;
};

namespace {

constexpr int kPrimaryKeyIndex = 1;
constexpr int kReferenceIndex = 2; // the index Access keeps for a relationship of its own
// This and the next two are bits of the grbit column in MSysRelationships, tested one by one:
// 0x1100 means both cascades on an enforced relationship.
constexpr int kDontEnforce = 0x2;
constexpr int kCascadeUpdates = 0x100;
constexpr int kCascadeDeletes = 0x1000;

MdbColumn* ColumnAt(MdbTableDef* t, unsigned i) {
    return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
}

// The result is more than a label: ReadTables compares it with "INTEGER" to recognise SQLite's row
// key, so only the 32-bit kinds may return that word.
std::string DeclaredType(MdbHandle* mdb, const MdbColumn* col) {
    switch (col->col_type) {
    case MDB_BOOL:
        return "BOOLEAN";
    case MDB_BYTE:
        return "TINYINT";
    case MDB_INT:
        return "SMALLINT";
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return "INTEGER";
    case MDB_MONEY:
        return "DECIMAL(19,4)";
    case MDB_NUMERIC:
        return "DECIMAL(" + std::to_string(col->col_prec) + "," + std::to_string(col->col_scale) + ")";
    case MDB_FLOAT:
        return "FLOAT";
    case MDB_DOUBLE:
        return "DOUBLE";
    case MDB_DATETIME:
        return "DATETIME";
    case MDB_TEXT: {
        // Jet 3 counts one byte per character, later formats two: a size of 100 gives TEXT(100) in
        // the first and TEXT(50) in the others. A size of zero falls back to 255.
        int chars = IS_JET3(mdb) ? col->col_size : col->col_size / 2;
        return "TEXT(" + std::to_string(chars > 0 ? chars : 255) + ")";
    }
    case MDB_REPID:
        // A GUID in braces takes 38 characters: 32 hex digits, 4 hyphens and 2 braces.
        return "TEXT(38)";
    case MDB_MEMO:
        return "TEXT";
    default:
        // OLE, binary and unknown kinds land here, in step with AccessRowReader::Decode, which
        // delivers their bytes as a Blob.
        return "BLOB";
    }
}

// libmdb reads names through its own converter, which would spoil them the way it spoils text:
// give it one for what the file really holds.
void SetNameEncoding(MdbHandle* mdb, const std::string& fileCharset) {
    // iconv_open takes the target first, so this one reads names from the file and the next writes
    // them. Both are opened before the handle's own pair is closed; if either fails, the other is
    // closed and libmdb keeps its converters.
    iconv_t in = iconv_open("UTF-8", fileCharset.c_str());
    iconv_t out = iconv_open(fileCharset.c_str(), "UTF-8");
    if (in == reinterpret_cast<iconv_t>(-1) || out == reinterpret_cast<iconv_t>(-1)) {
        if (in != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(in);
        }
        if (out != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(out);
        }
        return;
    }
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
}

// The field's default value and validation rule, where SQL says the same; listed otherwise.
void ReadRules(MdbColumn* col, CopyTable& table, CopyColumn& column, std::vector<std::string>& leftOut) {
    const std::string where = " поля \"" + column.name + "\" таблицы \"" + table.name + "\"";
    if (const char* value = mdb_col_get_prop(col, "DefaultValue"); value && *value) {
        std::optional<std::string> sql = AccessDefaultSql(value);
        if (!sql) {
            leftOut.push_back("значение по умолчанию" + where + " (" + value + ")");
        } else if (!sql->empty()) {
            // An empty result stands for a default of Null or empty text and is neither stored nor
            // listed.
            column.defaultSql = *sql;
        }
    }
    if (const char* rule = mdb_col_get_prop(col, "ValidationRule"); rule && *rule) {
        if (std::optional<std::string> sql = AccessRuleSql(rule, QuoteName(column.name))) {
            // The condition goes to the table's checks, not to the column, so it has to name its
            // field itself; that is why the quoted name is passed in.
            table.checks.push_back(*sql);
        } else {
            leftOut.push_back("условие на значение" + where + " (" + rule + ")");
        }
    }
}

} // namespace

// Needs 20 bytes: the four bytes 00 01 00 00, then a 16-byte name. Shorter input is simply not
// Access.
bool IsAccessHeader(std::string_view b) {
    if (b.size() < 20 || b[0] != 0 || b[1] != 1 || b[2] != 0 || b[3] != 0) {
        return false;
    }
    std::string_view id = b.substr(4, 16);
    // The explicit length 16 keeps the closing zero in the comparison; without it the literal
    // would end at 15 characters and never equal the 16 taken from the file.
    return id == std::string_view("Standard Jet DB\0", 16) || id == std::string_view("Standard ACE DB\0", 16);
}

AccessSource::AccessSource(const std::string& path) : path_(path) {
    // Tells a missing file from an unreadable one, and gives the size that CheckSize tests and the
    // reader uses as the upper limit for a long value.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        throw EDatabaseError("Файл \"" + path + "\" не найден.");
    }
    MdbHandle* raw = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!raw) {
        Damaged("он не открывается как база данных Access");
    }
    // Ownership is taken before any check that can throw, so the file is closed on failure.
    mdb_ = std::make_unique<Handle>(raw);
    CheckSize(st.st_size);
    reader_ = std::make_unique<AccessRowReader>(raw, path_, st.st_size);
    // Must come after the reader, which works out the Jet 3 code page, and before the catalog is
    // read, since object and field names pass through these converters.
    SetNameEncoding(raw, IS_JET3(raw) ? CodePageName(reader_->CodePage()) : std::string("UTF-16LE"));
    CheckCatalog();
    ReadTables();
    ReadRelationships();
}

// Defined here because the unique_ptr members need Handle and AccessRowReader as complete types,
// which the header only declares.
AccessSource::~AccessSource() = default;

// Does not return; callers rely on that and use the checked pointer straight after.
void AccessSource::Damaged(const std::string& what) const {
    throw EDatabaseError("Файл \"" + path_ + "\" повреждён: " + what + ".");
}

void AccessSource::CheckSize(long long size) const {
    const long long page = mdb_->mdb->fmt->pg_size;
    // With 4096-byte pages a file of 10000 bytes leaves a remainder of 1808 and is refused. A cut
    // exactly on a page boundary passes here and is left to the row counts.
    if (size % page != 0) {
        Damaged("он обрезан (его длина, " + std::to_string(size) + " байт, не кратна странице базы данных в " +
                std::to_string(page) + " байт)");
    }
}

// libmdb reads the catalog, the table of every object, and stops quietly at a page it cannot
// read, so that a file cut short seems to hold fewer tables. The catalog's own row count tells.
void AccessSource::CheckCatalog() {
    // The catalog has not been loaded yet, so its own table is reached through an entry made by
    // hand, pointing at the definition on page 2. The entry is local, so the definition read from
    // it is freed in this function instead of going into owned.
    MdbCatalogEntry catalog;
    std::memset(&catalog, 0, sizeof catalog);
    catalog.mdb = mdb_->mdb;
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;
    std::snprintf(catalog.object_name, sizeof catalog.object_name, "%s", "MSysObjects");
    MdbTableDef* objects = mdb_read_table(&catalog);
    if (!objects || !mdb_read_columns(objects)) {
        if (objects) {
            mdb_free_tabledef(objects);
        }
        Damaged("не читается список его таблиц");
    }
    mdb_rewind_table(objects);
    unsigned rows = 0;
    while (mdb_fetch_row(objects)) {
        ++rows;
    }
    // Taken before the definition is freed, as the message below still needs it.
    unsigned recorded = objects->num_rows;
    mdb_free_tabledef(objects);
    // Every kind of object: the tables to copy, and the saved queries to say are not copied.
    if (rows != recorded || !mdb_read_catalog(mdb_->mdb, MDB_ANY)) {
        Damaged("из списка его объектов прочитано " + std::to_string(rows) + " записей из " + std::to_string(recorded));
    }
}

void AccessSource::ReadTables() {
    MdbHandle* mdb = mdb_->mdb;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // A name from "~" on is Access's own: the rows of a form or a report.
        if (entry->object_type == MDB_QUERY && entry->object_name[0] != '~') {
            leftOut_.push_back(std::string("запрос \"") + entry->object_name + "\"");
        }
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) {
            continue;
        }
        MdbTableDef* def = mdb_read_table(entry);
        if (!def) {
            Damaged(std::string("не читается таблица \"") + entry->object_name + "\"");
        }
        // Handed over before the columns are read, so that the throw below does not lose it.
        mdb_->owned.push_back(def);
        if (!mdb_read_columns(def)) {
            Damaged(std::string("не читаются поля таблицы \"") + entry->object_name + "\"");
        }
        mdb_read_indices(def); // gives nothing back for a table without indexes
        const unsigned indexes = def->indices ? def->num_idxs : 0;
        CopyTable table;
        table.name = entry->object_name;
        table.rows = def->num_rows;
        for (unsigned c = 0; c < def->num_cols; ++c) {
            MdbColumn* col = ColumnAt(def, c);
            CopyColumn column;
            column.name = col->name;
            column.type = DeclaredType(mdb, col);
            const char* required = mdb_col_get_prop(col, "Required");
            column.notNull = required && SameName(required, "yes");
            if (col->col_type == MDB_BOOL) {
                // Set before ReadRules, so a default the field itself declares, if SQL can say it,
                // replaces this "0".
                column.notNull = true; // never empty in Access; a new row starts as "no"
                column.defaultSql = "0";
            }
            ReadRules(col, table, column, leftOut_);
            table.columns.push_back(std::move(column));
        }
        // A record rule may compare several fields, while AccessRuleSql takes just one, so it is
        // listed without trying.
        if (const char* rule = mdb_table_get_prop(def, "ValidationRule"); rule && *rule) {
            leftOut_.push_back("условие на значения записей таблицы \"" + table.name + "\" (" + rule + ")");
        }
        for (unsigned x = 0; x < indexes; ++x) {
            auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(def->indices, x));
            // Relationship indexes are skipped because ReadRelationships carries the relationships
            // themselves.
            if (idx->index_type == kReferenceIndex || idx->num_keys == 0) {
                continue;
            }
            CopyIndex index;
            // Access names indexes per table, SQLite per database: two tables may both have an
            // index "Name", so the table's name goes in front.
            index.name = table.name + "." + idx->name;
            index.unique = (idx->flags & MDB_IDX_UNIQUE) != 0;
            bool valid = true;
            for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                // Key columns are numbered from 1 in libmdb and from 0 in the copy: 1 becomes 0,
                // and a stray 0 becomes -1, which fails the range check.
                int column = idx->key_col_num[k] - 1;
                valid = valid && column >= 0 && column < static_cast<int>(def->num_cols);
                index.columns.push_back(column);
                index.descending.push_back(idx->key_col_order[k] == MDB_DESC);
            }
            // Has to precede the primary key branch, which uses these numbers to index
            // table.columns.
            if (!valid) {
                Damaged("индекс \"" + std::string(idx->name) + "\" таблицы \"" + table.name +
                        "\" ссылается на несуществующее поле");
            }
            // The first primary key index becomes the key; a further one would be kept as an
            // ordinary index.
            if (idx->index_type == kPrimaryKeyIndex && table.primaryKey.empty()) {
                table.primaryKey = index.columns;
                for (int column : index.columns) {
                    // SQLite accepts NULL in a primary key other than the row key, so the ban must
                    // be spelled out.
                    table.columns[static_cast<size_t>(column)].notNull = true;
                }
            } else {
                table.indexes.push_back(std::move(index));
            }
        }
        // A lone INTEGER key is SQLite's row key itself, which never holds an empty value.
        if (table.primaryKey.size() == 1 && table.columns[static_cast<size_t>(table.primaryKey[0])].type == "INTEGER") {
            // Undoes the mark set in the index loop and so must follow it. A SMALLINT key, or one
            // of two fields, stays notNull.
            table.columns[static_cast<size_t>(table.primaryKey[0])].notNull = false;
        }
        tables_.push_back(std::move(table));
        // Grows together with tables_, so one number picks both the description and its libmdb
        // definition. The pointer is borrowed from owned.
        defs_.push_back(def);
    }
}

// An enforced relationship becomes a reference, when the tables it joins are copied and the
// columns it names are the parent's key or a unique index (SQLite refuses any other).
void AccessSource::ReadRelationships() {
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb_->mdb, "MSysRelationships");
    if (!entry) {
        return;
    }
    MdbTableDef* def = mdb_read_table(entry);
    if (!def) {
        Damaged("не читается таблица связей");
    }
    mdb_->owned.push_back(def);
    if (!mdb_read_columns(def)) {
        Damaged("не читаются поля таблицы связей");
    }
    std::map<std::string, int> column;
    for (unsigned c = 0; c < def->num_cols; ++c) {
        column[ColumnAt(def, c)->name] = static_cast<int>(c);
    }
    // Checked first because the lookups below use operator[], which would quietly turn an absent
    // name into column 0.
    for (const char* name :
         {"szRelationship", "grbit", "szObject", "szColumn", "szReferencedObject", "szReferencedColumn"}) {
        if (!column.count(name)) {
            return;
        }
    }
    auto text = [&](const CopyRow& row, const char* name) {
        return std::string(row[static_cast<size_t>(column[name])].bytes);
    };
    // The pointers stay good through this function because tables_ no longer grows.
    auto find = [&](const std::string& name) -> CopyTable* {
        for (CopyTable& t : tables_) {
            if (t.name == name) {
                return &t;
            }
        }
        return nullptr;
    };
    auto columnIndex = [](const CopyTable& t, const std::string& name) {
        for (size_t i = 0; i < t.columns.size(); ++i) {
            if (t.columns[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    // One pair of joined fields, as positions in the child and the parent; -1 marks a field or
    // table that was not found.
    struct Pair {
        std::int64_t order = 0;
        int from = -1;
        int to = -1;
        std::string toName;
    };
    struct Pending {
        CopyTable* child = nullptr;
        CopyTable* parent = nullptr;
        int flags = 0;
        std::vector<Pair> pairs;
    };
    // A relationship on several fields takes several rows with the same szRelationship; the map
    // gathers them into one entry.
    std::map<std::string, Pending> relations;
    const bool ordered = column.count("icolumn") != 0;
    reader_->Begin(def);
    while (const CopyRow* row = reader_->Next()) {
        const CopyValue& grbit = (*row)[static_cast<size_t>(column["grbit"])];
        Pending& p = relations[text(*row, "szRelationship")];
        // A grbit that is not a number counts as 0: enforced, without cascades.
        p.flags = grbit.kind == CopyValue::Integer ? static_cast<int>(grbit.integer) : 0;
        p.child = find(text(*row, "szObject"));
        p.parent = find(text(*row, "szReferencedObject"));
        Pair pair;
        pair.order = ordered ? (*row)[static_cast<size_t>(column["icolumn"])].integer : 0;
        pair.toName = text(*row, "szReferencedColumn");
        pair.from = p.child ? columnIndex(*p.child, text(*row, "szColumn")) : -1;
        pair.to = p.parent ? columnIndex(*p.parent, pair.toName) : -1;
        p.pairs.push_back(pair);
    }
    for (auto& [name, p] : relations) {
        const std::string relation =
            "связь \"" + name + "\"" +
            (p.child && p.parent ? " таблиц \"" + p.child->name + "\" и \"" + p.parent->name + "\"" : std::string());
        if (!p.child && !p.parent) {
            continue; // between Access's own tables
        }
        // Tested before the missing table, so an unenforced relationship is listed with this
        // reason even if one of its tables is not copied.
        if (p.flags & kDontEnforce) {
            leftOut_.push_back(relation + " (Access не следил за её соблюдением)");
            continue;
        }
        if (!p.child || !p.parent) {
            leftOut_.push_back(relation + " (одна из её таблиц не переносится)");
            continue;
        }
        // Each pair moves as a whole, so the child and parent column lists filled below stay
        // matched.
        std::sort(p.pairs.begin(), p.pairs.end(), [](const Pair& a, const Pair& b) { return a.order < b.order; });
        CopyReference reference;
        reference.parent = p.parent->name;
        reference.onUpdate = p.flags & kCascadeUpdates ? "CASCADE" : "";
        reference.onDelete = p.flags & kCascadeDeletes ? "CASCADE" : "";
        std::vector<int> parentKey;
        bool valid = true;
        for (const Pair& pair : p.pairs) {
            valid = valid && pair.from >= 0 && pair.to >= 0;
            reference.columns.push_back(pair.from);
            reference.parentColumns.push_back(pair.toName);
            parentKey.push_back(pair.to);
        }
        // Takes copies, since sorting must not disturb the real column order. A reference to
        // fields {1, 0} thus matches a key on {0, 1}.
        auto sameSet = [](std::vector<int> a, std::vector<int> b) {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            return a == b;
        };
        bool keyed = sameSet(parentKey, p.parent->primaryKey);
        for (const CopyIndex& index : p.parent->indexes) {
            keyed = keyed || (index.unique && sameSet(index.columns, parentKey));
        }
        // Both are needed: valid says every field was found, keyed that the parent fields are
        // exactly its primary key or a unique index.
        if (valid && keyed) {
            p.child->references.push_back(std::move(reference));
        } else {
            leftOut_.push_back(relation + " (её поля не ключ таблицы \"" + p.parent->name + "\")");
        }
    }
}

// A number past the last table throws std::out_of_range. Starting a table abandons the one being
// read, as there is a single reader.
void AccessSource::Begin(size_t table) {
    reader_->Begin(defs_.at(table));
}

// Needs a Begin first. The row returned is the reader's own and is overwritten by the next call;
// nullptr comes only after the number of rows read has matched the table's recorded count.
const CopyRow* AccessSource::Next() {
    return reader_->Next();
}

} // namespace arsenal::data
