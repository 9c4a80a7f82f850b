/*
 * The user tables of an Access file are copied into an SQLite database. ImportAccessFile opens the
 * file with libmdb, sets its formats and bind size, reads the catalog and passes each user table
 * to ImportTable, all in one transaction. ImportTable creates the target table from the column
 * types, binds a buffer to each column, then fetches and inserts row by row. Convert and
 * AccessDate turn what was fetched into SQLite values. A table that cannot be read in full throws
 * before the commit.
 */
#include "data/MdbReaderProcess.h"

#include "data/DatabaseError.h"
#include "data/ValueFormat.h"
#include "data/sqlite/Sqlite.h"
#include "data/sqlite/Transaction.h"

#include <charconv>
#include <mdbtools.h>
#include <memory>
#include <optional>
#include <vector>

namespace arsenal::data {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed open does not reach
// mdb_close.
struct MdbCloser {
    void operator()(MdbHandle* mdb) const noexcept { mdb_close(mdb); }
};
struct TableDefFreer {
    void operator()(MdbTableDef* t) const noexcept { mdb_free_tabledef(t); }
};

// This is both libmdb's bind size and the size of each column buffer, so the two must change
// together. A table of 20 columns takes about 5 MB of buffers.
constexpr size_t kBindSize = 256 * 1024;

std::string DeclaredType(MdbHandle* mdb, const MdbColumn* col) {
    switch (col->col_type) {
    case MDB_BOOL:
        return "BOOLEAN";
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX:
        return "INTEGER";
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return "REAL";
    case MDB_DATETIME:
        return "DATETIME";
    case MDB_TEXT: {
        // Jet 3 stores one byte per character, later formats two: a size of 100 gives TEXT(100) or
        // TEXT(50). A result of 0 becomes 255.
        int chars = IS_JET3(mdb) ? col->col_size : col->col_size / 2;
        return "TEXT(" + std::to_string(chars > 0 ? chars : 255) + ")";
    }
    case MDB_MEMO:
    case MDB_REPID:
        return "TEXT";
    default:
        return "BLOB";
    }
}

Value Convert(const MdbColumn* col, const std::string& text) {
    switch (col->col_type) {
    case MDB_BOOL:
        return Value::FromInteger(text == "0" || text.empty() ? 0 : 1);
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX: {
        long long v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // Text that does not begin with a number, or whose number overflows, is kept as text so
        // that the value is not lost.
        return r.ec == std::errc() ? Value::FromInteger(v) : Value::FromText(text);
    }
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: {
        std::string t = text;
        for (char& c : t) {
            // from_chars accepts only a point, whatever the locale: "12,50" becomes "12.50" and is
            // stored as 12.5.
            if (c == ',') {
                c = '.';
            }
        }
        double v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        return r.ec == std::errc() ? Value::FromReal(v) : Value::FromText(text);
    }
    case MDB_BINARY:
    case MDB_OLE:
        // Binary and OLE contents are not copied: the column is created as BLOB, but its rows get
        // an empty Value.
        return Value();
    default:
        return Value::FromText(text);
    }
}

Value AccessDate(double td) {
    std::optional<DateTime> dt = DateTimeFromAccessDays(td);
    return dt ? Value::FromText(FormatDateTimeStorage(*dt)) : Value();
}

void Exec(sqlite3* db, const std::string& sql, const std::string& path) {
    Statement s(db, sql, path);
    while (s.Step()) {
    }
}

void ImportTable(MdbHandle* mdb, MdbCatalogEntry* entry, sqlite3* target, const std::string& path) {
    std::unique_ptr<MdbTableDef, TableDefFreer> table(mdb_read_table(entry));
    if (!table) {
        throw EDatabaseError("Файл \"" + path + "\" повреждён: не читается таблица \"" + entry->object_name + "\".");
    }
    if (!mdb_read_columns(table.get())) {
        throw EDatabaseError("Файл \"" + path + "\" повреждён: не читаются поля таблицы \"" + entry->object_name +
                             "\".");
    }
    unsigned ncols = table->num_cols;
    std::string create = "CREATE TABLE " + QuoteIdentifier(entry->object_name) + " (";
    std::string insert = "INSERT INTO " + QuoteIdentifier(entry->object_name) + " VALUES (";
    std::vector<MdbColumn*> cols(ncols);
    for (unsigned i = 0; i < ncols; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        // In a Jet 4 file, a long integer and a 100-byte text column add INTEGER and TEXT(50)
        // here, and "?, ?" to the insert. The closing bracket is added where each statement is
        // used.
        create += (i ? ", " : "") + QuoteIdentifier(cols[i]->name) + " " + DeclaredType(mdb, cols[i]);
        insert += (i ? ", ?" : "?");
    }
    Exec(target, create + ")", path);
    if (ncols == 0) {
        return;
    }
    Statement ins(target, insert + ")", path);
    // libmdb keeps the addresses bound below and writes each fetched row there, so neither vector
    // may be resized before the last fetch.
    std::vector<std::vector<char>> buffers(ncols, std::vector<char>(kBindSize + 1));
    std::vector<int> lengths(ncols, 0);
    for (unsigned i = 0; i < ncols; ++i) {
        mdb_bind_column(table.get(), static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
    }
    mdb_rewind_table(table.get());
    unsigned fetched = 0;
    while (mdb_fetch_row(table.get())) {
        ++fetched;
        for (unsigned i = 0; i < ncols; ++i) {
            Value v;
            // libmdb reports an empty (NULL) value by a zero length; a yes/no value is never empty.
            if (cols[i]->col_type == MDB_DATETIME) {
                // A date is read as the raw eight-byte day number in the current page, not from
                // the text buffer. Any other length leaves v empty.
                if (cols[i]->cur_value_len == 8) {
                    v = AccessDate(mdb_get_double(mdb->pg_buf, cols[i]->cur_value_start));
                }
            } else if (lengths[i] > 0 || cols[i]->col_type == MDB_BOOL) {
                // The length is held between 0 and the bind size, so the copy stays inside the
                // buffer. A yes/no value of length 0 reaches Convert as empty text and becomes 0.
                size_t n = std::min(static_cast<size_t>(std::max(lengths[i], 0)), kBindSize);
                v = Convert(cols[i], std::string(buffers[i].data(), n));
            }
            ins.Bind(static_cast<int>(i + 1), v);
        }
        ins.Step();
        // One prepared statement serves the whole table, and SQLite refuses new bindings on it
        // until it is reset.
        ins.Reset();
    }
    // libmdb stops quietly at a page it cannot read; the table's own row count tells.
    if (fetched != table->num_rows) {
        throw EDatabaseError("Файл \"" + path + "\" повреждён: из таблицы \"" + entry->object_name + "\" прочитано " +
                             std::to_string(fetched) + " строк из " + std::to_string(table->num_rows) + ".");
    }
}

} // namespace

void ImportAccessFile(const std::string& path, sqlite3* target) {
    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!mdb) {
        throw EDatabaseError("Файл \"" + path + "\" повреждён: libmdb не может открыть его как базу данных Access.");
    }
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    // The bind size has to be set before ImportTable binds its columns.
    mdb_set_bind_size(mdb.get(), kBindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        throw EDatabaseError("Файл \"" + path + "\" повреждён: не читается список его таблиц.");
    }
    Transaction tx(target, path, Transaction::Lock::Deferred);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // The catalog can also list Access's own system tables, which are passed over.
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry)) {
            continue;
        }
        ImportTable(mdb.get(), entry, target, path);
    }
    // Reached only when every user table was imported; an exception from ImportTable leaves before
    // it.
    tx.Commit();
}

} // namespace arsenal::data
