#include "data/sqlite/TableShape.h"

#include "core/Text.h"
#include "data/ValueFormat.h"
#include "data/sqlite/Sqlite.h"

#include <algorithm>
#include <map>

namespace arsenal::data::sqlite {

namespace {

// RowidTableKey tries these in order and takes the first that no column hides.
constexpr const char* kRowidNames[] = {"rowid", "_rowid_", "oid"};

struct Column {
    std::string name;
    std::string type;
    bool notNull = false;
    bool hasDefault = false;
    int pk = 0;     // position in the primary key from 1, 0 when not part of it
    int field = -1; // index among the fields, -1 for a hidden or generated column
};

struct Index {
    bool primary = false; // the index SQLite keeps for a PRIMARY KEY that is not the rowid
    std::vector<int> columns;
};

std::vector<Column> ReadColumns(sqlite3* db, const std::string& path, const std::string& table) {
    Statement s(db, "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk, hidden FROM pragma_table_xinfo(?1)",
                path);
    s.BindText(1, table);
    std::vector<Column> columns;
    int fields = 0;
    while (s.Step()) {
        Column c;
        c.name = s.Column(0).text;
        c.type = s.Column(1).text;
        c.notNull = s.ColumnInteger(2) != 0;
        c.hasDefault = s.ColumnInteger(3) != 0;
        c.pk = static_cast<int>(s.ColumnInteger(4));
        // Counts just the columns ReadTableShape turns into fields, in the same order, so the
        // number is also the index into shape.fields. For a, generated g, b the fields are 0, -1,
        // 1.
        c.field = s.ColumnInteger(5) == 0 ? fields++ : -1;
        columns.push_back(c);
    }
    return columns;
}

// Unique indexes over plain columns (no expression, no WHERE), as column numbers.
std::vector<Index> ReadUniqueIndexes(sqlite3* db, const std::string& path, const std::string& table) {
    Statement list(db, "SELECT name, origin FROM pragma_index_list(?1) WHERE \"unique\" AND NOT partial", path);
    list.BindText(1, table);
    std::vector<std::pair<std::string, bool>> names;
    while (list.Step()) {
        names.emplace_back(list.Column(0).text, list.Column(1).text == "pk");
    }
    std::vector<Index> indexes;
    Statement info(db, "SELECT cid FROM pragma_index_info(?1) ORDER BY seqno", path);
    for (const auto& [name, primary] : names) {
        // SQLite refuses to bind a statement that has been stepped and not reset, so this must
        // come before BindText on each pass.
        info.Reset();
        info.BindText(1, name);
        Index index;
        index.primary = primary;
        bool plain = true;
        while (info.Step()) {
            std::int64_t cid = info.ColumnInteger(0);
            // A negative number stands for the rowid or an expression, not for a column. One such
            // part disqualifies the index, since its number could not be used to look up a column.
            plain = plain && cid >= 0;
            index.columns.push_back(static_cast<int>(cid));
        }
        if (plain && !index.columns.empty()) {
            indexes.push_back(index);
        }
    }
    return indexes;
}

// The table's own kind from the engine: "table", "view", "virtual" or "shadow", and WITHOUT ROWID.
std::pair<std::string, bool> ReadKind(sqlite3* db, const std::string& path, const std::string& table) {
    Statement s(db, "SELECT type, wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1", path);
    s.BindText(1, table);
    if (!s.Step()) {
        return {"table", false};
    }
    return {s.Column(0).text, s.ColumnInteger(1) != 0};
}

// Compares without regard to ASCII case, as SQLite does with names: a column called "RowID" hides
// rowid.
bool Shadowed(const std::vector<Column>& columns, const char* name) {
    return std::any_of(columns.begin(), columns.end(),
                       [&](const Column& c) { return sqlite3_stricmp(c.name.c_str(), name) == 0; });
}

// NOT NULL matters because a unique index admits many rows with NULL, and so does a declared
// primary key of a rowid table other than the INTEGER one. A hidden or generated column fails too,
// having no field to read the key value from.
bool AllNotNull(const std::vector<Column>& columns, const std::vector<int>& cids) {
    return std::all_of(cids.begin(), cids.end(), [&](int cid) {
        const Column& c = columns[static_cast<size_t>(cid)];
        return c.notNull && c.field >= 0;
    });
}

std::vector<std::string> Names(const std::vector<Column>& columns, const std::vector<int>& cids) {
    std::vector<std::string> names;
    for (int cid : cids) {
        names.push_back(columns[static_cast<size_t>(cid)].name);
    }
    return names;
}

// The key of a table that has a rowid, as described in the header; empty when there is none.
std::vector<std::string> RowidTableKey(const std::vector<Column>& columns, const std::vector<int>& pk,
                                       const std::vector<Index>& indexes, bool* rowidKey) {
    bool pkIndex = std::any_of(indexes.begin(), indexes.end(), [](const Index& i) { return i.primary; });
    // A lone INTEGER PRIMARY KEY is the rowid itself, unless SQLite keeps an index for it
    // (declared "INTEGER PRIMARY KEY DESC"): then it is an ordinary unique column.
    if (pk.size() == 1 && UpperAscii(columns[static_cast<size_t>(pk[0])].type) == "INTEGER" && !pkIndex) {
        *rowidKey = true;
        return {columns[static_cast<size_t>(pk[0])].name};
    }
    // Comes before the declared primary key on purpose: a table with "code TEXT PRIMARY KEY" gets
    // the key rowid, not code. The steps below are reached only when columns of the table take all
    // three names.
    for (const char* name : kRowidNames) {
        if (!Shadowed(columns, name)) {
            *rowidKey = true;
            return {name};
        }
    }
    if (!pk.empty() && AllNotNull(columns, pk)) {
        return Names(columns, pk);
    }
    // The first index that qualifies wins, in the order the engine lists them.
    for (const Index& index : indexes) {
        if (AllNotNull(columns, index.columns)) {
            return Names(columns, index.columns);
        }
    }
    return {};
}

} // namespace

TableShape ReadTableShape(sqlite3* db, const std::string& path, const std::string& table) {
    TableShape shape;
    const auto [kind, withoutRowid] = ReadKind(db, path, table);
    std::vector<Column> columns = ReadColumns(db, path, table);
    // The map sorts the key columns by their place in the key, which may differ from their place
    // in the table. For columns a, b with PRIMARY KEY (b, a) it holds 1 -> 1, 2 -> 0, and pk
    // becomes {1, 0}.
    std::map<int, int> pkByOrder; // position in the key -> column number
    for (size_t cid = 0; cid < columns.size(); ++cid) {
        const Column& c = columns[cid];
        if (c.pk > 0) {
            pkByOrder[c.pk] = static_cast<int>(cid);
        }
        if (c.field < 0) {
            continue;
        }
        FieldDef def = FieldDefFromDeclaredType(c.name, c.type);
        def.required = c.notNull;
        shape.fields.push_back(def);
        shape.hasDefault.push_back(c.hasDefault);
    }
    std::vector<int> pk;
    for (const auto& [order, cid] : pkByOrder) {
        pk.push_back(cid);
    }
    std::vector<Index> indexes = ReadUniqueIndexes(db, path, table);
    auto fieldsOf = [&](const std::vector<int>& cids) {
        std::vector<int> fields;
        for (int cid : cids) {
            fields.push_back(columns[static_cast<size_t>(cid)].field);
        }
        return fields;
    };
    for (const Index& index : indexes) {
        std::vector<int> fields = fieldsOf(index.columns);
        // A set with a generated column is left out: a written row holds no value for it, so a
        // refusal could not be checked against the set.
        if (std::find(fields.begin(), fields.end(), -1) == fields.end()) {
            shape.unique.push_back(fields);
        }
    }

    if (kind == "view") {
        shape.readOnlyReason = "\"" + table + "\" в базе данных \"" + path +
                               "\" — представление, а не таблица: его строки можно только просматривать.";
        return shape;
    }
    if (kind != "table") {
        shape.readOnlyReason = "Таблица \"" + table + "\" базы данных \"" + path +
                               "\" — виртуальная: её строки можно только просматривать.";
        return shape;
    }
    if (withoutRowid) {
        // SQLite keeps every column of such a key NOT NULL whatever the declaration says.
        shape.key = Names(columns, pk);
        // The field index is never -1 here, since SQLite does not allow a generated column in a
        // primary key.
        for (int cid : pk) {
            shape.fields[static_cast<size_t>(columns[static_cast<size_t>(cid)].field)].required = true;
        }
        return shape;
    }
    shape.key = RowidTableKey(columns, pk, indexes, &shape.rowidKey);
    // True only when the rowid goes by the name of the primary key column. A key of "rowid" beside
    // a TEXT primary key sets rowidKey as well, but that column keeps its own rules.
    if (shape.rowidKey && pk.size() == 1 && shape.key[0] == columns[static_cast<size_t>(pk[0])].name) {
        const int field = columns[static_cast<size_t>(pk[0])].field;
        shape.fields[static_cast<size_t>(field)].required = false; // the engine numbers a new row itself
        shape.hasDefault[static_cast<size_t>(field)] = true;
        // SQLite keeps no index for this column, so ReadUniqueIndexes did not report it; without
        // this line a repeated number could not be explained.
        shape.unique.push_back({field});
    }
    if (shape.key.empty()) {
        shape.readOnlyReason = "В таблице \"" + table + "\" базы данных \"" + path +
                               "\" поля \"rowid\", \"_rowid_\" и \"oid\" закрывают собой номер строки, а другого "
                               "ключа (первичного или уникального обязательного поля) нет: строки нельзя отличить "
                               "одну от другой, поэтому их можно только просматривать.";
    }
    return shape;
}

std::vector<DeclaredReference> ReadForeignKeys(sqlite3* db, const std::string& path, const std::string& table) {
    // The inner query keeps the ids that have one row, that is, keys of one column. SQLite numbers
    // a table's foreign keys from the last declared, so descending ids give the order of
    // declaration.
    Statement s(db,
                "SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?1) WHERE id IN "
                "(SELECT id FROM pragma_foreign_key_list(?1) GROUP BY id HAVING count(*) = 1) ORDER BY id DESC",
                path);
    s.BindText(1, table);
    std::vector<DeclaredReference> declared;
    while (s.Step()) {
        declared.push_back({s.Column(0).text, s.Column(1).text, s.Column(2).text});
    }
    for (DeclaredReference& r : declared) {
        if (r.key.empty()) {
            try {
                const std::vector<std::string> key = ReadTableShape(db, path, r.table).key;
                r.key = key.size() == 1 ? key[0] : std::string();
            } catch (const EDatabaseError&) {
                // A reference to a table the file lacks refers to nothing.
            }
        }
    }
    return declared;
}

} // namespace arsenal::data::sqlite
