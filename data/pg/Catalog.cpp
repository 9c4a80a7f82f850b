/*
 * Reads PostgreSQL's system catalogue over one connection and turns it into table lists, table
 * shapes, stored names and declared references. Resolve picks a PgTable out of Tables by name, and
 * its oid is then the parameter of the queries for the shape, the unique columns and the
 * references. Shape queries the columns, then the unique indexes, then the rights, and returns
 * early with readOnlyReason as soon as one step settles that rows cannot be changed. The name map
 * behind StoredName is filled on first use and kept unrefreshed for the life of the object; the
 * other methods ask the server again at each call.
 */
#include "data/pg/Catalog.h"

#include "core/Names.h"
#include "core/Text.h"
#include "data/Messages.h"

#include <set>

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;

using messages::Quoted;

// Carries no ORDER BY, so that Tables can append one and LoadNames can wrap the text as a
// subquery. Both rely on the order of its three columns. A partition is left out because its rows
// are read through its parent. pg_table_is_visible keeps the tables that a bare name reaches
// through search_path, so two listed tables cannot share one exact name. The doubled backslash
// reaches the server as one and makes LIKE take the underscore literally.
const char* const kVisibleTables = "SELECT c.oid::text, c.relname, c.relkind::text FROM pg_catalog.pg_class c"
                                   " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                   " WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT c.relispartition"
                                   " AND n.nspname NOT IN ('pg_catalog', 'information_schema')"
                                   " AND n.nspname NOT LIKE 'pg\\_toast%'"
                                   " AND pg_catalog.pg_table_is_visible(c.oid)";

// One row of the column query in Shape, which fills it by position: the order of the members must
// stay that of the SELECT list there.
struct Column {
    std::string name;
    // For a column of a domain this is the type under the domain, whereas typeName and fullType
    // name the domain itself.
    unsigned type = 0;
    int modifier = -1;
    bool notNull = false;
    // True for an identity column as well, since the server fills that one too.
    bool hasDefault = false;
    std::string identity;  // "a" always, "d" by default, "" none
    std::string generated; // "s" stored, "" none
    std::string typeName;
    bool ordered = true;  // the type has a default btree operator class, hence an equality
    std::string fullType; // with its modifier: numeric(10,2)
    // The server answers yes here both for a right on this column and for one on the whole table.
    bool mayInsert = true;
    bool mayUpdate = true;
};

struct Index {
    bool primary = false;
    std::vector<std::string> columns;
    bool allNotNull = true;
};

// Which fields the role may fill in a new row and change in a stored one, when its rights are on
// some columns only; each other field says why.
void TellColumnRights(PgTableShape& shape, const std::vector<Column>& columns, const std::string& role,
                      const std::string& table, bool mayInsert, bool mayUpdate) {
    const std::string user = Quoted(role);
    const std::string t = Quoted(table);
    std::vector<std::string> insertable, updatable;
    // Runs parallel to shape.fields: of[i] is the column behind fields[i].
    std::vector<const Column*> of;
    for (const Column& c : columns) {
        // Must stay the same test as the one in Shape. If one loop skipped a column and the other
        // kept it, the fields after it would get their neighbour's reasons.
        if (c.name == kHiddenKeyColumn && c.identity == "a") {
            continue;
        }
        of.push_back(&c);
        if (c.mayInsert) {
            insertable.push_back(Quoted(c.name));
        }
        if (c.mayUpdate) {
            updatable.push_back(Quoted(c.name));
        }
    }
    for (size_t i = 0; i < shape.fields.size() && i < of.size(); ++i) {
        FieldDef& f = shape.fields[i];
        // The flag covers rights on single columns too, so false means that no column can be
        // filled and a list of permitted fields would be empty.
        if (!mayInsert) {
            f.noInsertReason = "У пользователя " + user + " нет права добавлять строки в таблицу " + t + " (INSERT).";
        } else if (!of[i]->mayInsert) {
            f.noInsertReason = "У пользователя " + user + " нет права заполнять поле " + Quoted(f.name) +
                               " в новой строке таблицы " + t + ": заполнять можно только " +
                               (insertable.size() == 1 ? "поле " : "поля ") + Join(insertable, ", ") + ".";
        }
        if (!mayUpdate) {
            f.noUpdateReason = "У пользователя " + user + " нет права изменять строки таблицы " + t + " (UPDATE).";
        } else if (!of[i]->mayUpdate) {
            f.noUpdateReason = "У пользователя " + user + " нет права изменять поле " + Quoted(f.name) + " таблицы " +
                               t + ": изменять можно только " + (updatable.size() == 1 ? "поле " : "поля ") +
                               Join(updatable, ", ") + ".";
        }
    }
}

// Returns the indexes fit to tell rows apart. Partial and expression indexes do not cover plain
// column values of the whole table, and a deferrable one may hold duplicates until commit, hence
// indimmediate. The indnkeyatts bound drops INCLUDE columns, which take no part in uniqueness. The
// primary key comes first, then the indexes with fewer columns, then the lower oid.
std::vector<Index> UniqueIndexes(PgConnection& pq, const std::string& oid) {
    Result r = pq.Exec("SELECT i.indexrelid::text, i.indisprimary, a.attname, a.attnotnull"
                       " FROM pg_catalog.pg_index i"
                       " CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, n)"
                       " JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum"
                       " WHERE i.indrelid = $1::oid AND i.indisunique AND i.indisvalid AND i.indimmediate"
                       " AND i.indpred IS NULL AND i.indexprs IS NULL AND k.n <= i.indnkeyatts"
                       " ORDER BY i.indisprimary DESC, i.indnkeyatts, i.indexrelid, k.n",
                       {oid});
    std::vector<Index> indexes;
    std::string current;
    for (int i = 0; i < r.RowCount(); ++i) {
        // One row comes per index column, and the ordering keeps the rows of an index together, so
        // a changed oid starts a new entry. The first row differs from the empty string, so back()
        // below has an element.
        if (r.Text(i, 0) != current) {
            current = r.Text(i, 0);
            indexes.push_back({r.Bool(i, 1), {}, true});
        }
        indexes.back().columns.push_back(r.Text(i, 2));
        // One nullable column spoils the whole index: for (a NOT NULL, b nullable) the flag goes
        // true, then false.
        indexes.back().allNotNull = indexes.back().allNotNull && r.Bool(i, 3);
    }
    return indexes;
}

} // namespace

std::vector<PgTable> Catalog::Tables() {
    // The qualified c.oid sorts by number. A bare oid would mean the text column of the output,
    // where "10000" comes before "9999".
    Result r = pq_.Exec(std::string(kVisibleTables) + " ORDER BY c.oid");
    std::vector<PgTable> tables;
    for (int i = 0; i < r.RowCount(); ++i) {
        // The query gives oid, then name, while PgTable starts with the name: hence 1 before 0.
        tables.push_back({r.Text(i, 1), r.Text(i, 0), r.Text(i, 2)[0]});
    }
    return tables;
}

// An exact spelling wins over a match that differs in case, wherever it stands in the list. With
// "Guns" and "guns" stored, "guns" gives the second, and "GUNS" gives the one with the lower oid.
PgTable Catalog::Resolve(const std::string& name) {
    std::vector<PgTable> tables = Tables();
    const PgTable* folded = nullptr;
    for (const PgTable& t : tables) {
        if (t.name == name) {
            return t;
        }
        // Remembers the first match and goes on, since the exact name may still follow. The
        // pointer stays valid because the list does not change.
        if (!folded && SameName(t.name, name)) {
            folded = &t;
        }
    }
    if (folded) {
        return *folded;
    }
    throw EDatabaseError("В базе данных " + Quoted(pq_.Link().DatabaseName()) + " на сервере " +
                             Quoted(pq_.Link().ServerName()) + " нет таблицы " + Quoted(name) + ".",
                         Kind::Missing);
}

PgTableShape Catalog::Shape(const PgTable& table) {
    // For a domain, the type, the modifier and the operator class test look at the type beneath
    // it. The operator class must be declared for exactly that type: an array has its class under
    // anyarray, so it counts as having none and is compared as text. format_type with NULL gives
    // the bare type name, with atttypmod the full one.
    Result r = pq_.Exec("SELECT a.attname, (CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END)::int8,"
                        " CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END, a.attnotnull,"
                        " a.atthasdef OR a.attidentity <> '', a.attidentity::text, a.attgenerated::text,"
                        " pg_catalog.format_type(a.atttypid, NULL),"
                        " EXISTS (SELECT 1 FROM pg_catalog.pg_opclass o JOIN pg_catalog.pg_am m ON m.oid = o.opcmethod"
                        " WHERE m.amname = 'btree' AND o.opcdefault"
                        " AND o.opcintype = (CASE WHEN t.typtype = 'd' THEN t.typbasetype ELSE a.atttypid END)),"
                        " pg_catalog.format_type(a.atttypid, a.atttypmod),"
                        " has_column_privilege(a.attrelid, a.attnum, 'INSERT'),"
                        " has_column_privilege(a.attrelid, a.attnum, 'UPDATE')"
                        " FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid"
                        " WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                        {table.oid});
    std::vector<Column> columns;
    for (int i = 0; i < r.RowCount(); ++i) {
        // Oids are unsigned and reach 4294967295, beyond a signed 32-bit integer, so the query
        // casts them to int8 before they are narrowed here.
        columns.push_back({r.Text(i, 0), static_cast<unsigned>(r.Integer(i, 1)), static_cast<int>(r.Integer(i, 2)),
                           r.Bool(i, 3), r.Bool(i, 4), r.Text(i, 5), r.Text(i, 6), r.Text(i, 7), r.Bool(i, 8),
                           r.Text(i, 9), r.Bool(i, 10), r.Bool(i, 11)});
    }

    PgTableShape shape;
    std::map<std::string, int> fieldOf;
    // Points into columns, which must not grow from here on. It holds the hidden key too, while
    // fieldOf leaves it out; the key loop below needs both facts.
    std::map<std::string, const Column*> columnOf;
    for (const Column& c : columns) {
        columnOf[c.name] = &c;
        // A column that merely bears this name, without being GENERATED ALWAYS AS IDENTITY, stays
        // an ordinary field.
        if (c.name == kHiddenKeyColumn && c.identity == "a") {
            continue; // the key Arsenal's schema gives a table without one: never a field
        }
        FieldDef def = FieldForType(c.name, c.type, c.modifier);
        // A NOT NULL column with a default may be left empty by the user, because the server fills
        // it.
        def.required = c.notNull && !c.hasDefault;
        // The server refuses a value written to a generated column or, in a plain INSERT, to an
        // identity column that is GENERATED ALWAYS.
        def.readOnly = def.readOnly || c.identity == "a" || !c.generated.empty();
        // Taken before the push, so the first field gets 0. The vectors filled below grow in step
        // and share this index.
        fieldOf[c.name] = static_cast<int>(shape.fields.size());
        shape.fields.push_back(def);
        shape.hasDefault.push_back(c.hasDefault || !c.generated.empty());
        shape.textCompare.push_back(!c.ordered);
        shape.types.push_back(c.fullType);
    }

    const PgLink& link = pq_.Link();
    const std::string where =
        " базы данных " + Quoted(link.DatabaseName()) + " на сервере " + Quoted(link.ServerName());
    if (table.kind != 'r' && table.kind != 'p') {
        shape.readOnlyReason = Quoted(table.name) + where +
                               (table.kind == 'v' || table.kind == 'm' ? " — представление" : " — внешняя таблица") +
                               ", а не таблица: его строки можно только просматривать.";
        return shape;
    }
    for (const Index& index : UniqueIndexes(pq_, table.oid)) {
        // A unique index lets several rows hold NULL in the same column, so such a key could match
        // more than one row.
        if (!index.primary && !index.allNotNull) {
            continue;
        }
        for (const std::string& column : index.columns) {
            auto field = fieldOf.find(column);
            shape.key.push_back(column);
            shape.keyTypes.push_back(columnOf[column]->typeName);
            // The hidden key has no entry in fieldOf and gets -1.
            shape.keyFields.push_back(field == fieldOf.end() ? -1 : field->second);
        }
        // 20, 21 and 23 are the oids of int8, int2 and int4. As the domain is already resolved, a
        // key of a domain over int4 counts as integer; a key of two int4 columns does not.
        const unsigned type = columnOf[index.columns[0]]->type;
        shape.integerKey = index.columns.size() == 1 && (type == 20 || type == 21 || type == 23);
        // The first index that qualifies is the key, which makes the ORDER BY in UniqueIndexes the
        // order of preference.
        break;
    }
    if (shape.key.empty()) {
        shape.readOnlyReason = "В таблице " + Quoted(table.name) + where +
                               " нет ни первичного ключа, ни уникального обязательного поля: строки нельзя отличить "
                               "одну от другой, поэтому их можно только просматривать.";
        return shape;
    }
    // Rights on some columns only count as well: those fields can be changed, the others say why.
    Result rights = pq_.Exec("SELECT has_any_column_privilege($1::oid, 'INSERT'), has_any_column_privilege($1::oid, "
                             "'UPDATE'), has_table_privilege($1::oid, 'DELETE')",
                             {table.oid});
    // DELETE exists for a whole table only. A role with nothing but DELETE passes this test, and
    // its fields then get both reasons from TellColumnRights.
    if (!rights.Bool(0, 0) && !rights.Bool(0, 1) && !rights.Bool(0, 2)) {
        shape.readOnlyReason = "Пользователь " + Quoted(pq_.User()) + " может только читать таблицу " +
                               Quoted(table.name) + where +
                               ": прав на добавление, изменение и удаление строк (INSERT, UPDATE, DELETE) у него нет.";
        return shape;
    }
    TellColumnRights(shape, columns, pq_.User(), table.name, rights.Bool(0, 0), rights.Bool(0, 1));
    return shape;
}

// Looks for the index by name. This serves constraints as well, because the index behind a unique
// or primary key constraint bears the constraint's name. An expression in the index has no
// attribute to join and is left out; an unknown name gives an empty list.
std::vector<std::string> Catalog::UniqueColumns(const std::string& tableOid, const std::string& constraint) {
    Result r = pq_.Exec("SELECT a.attname FROM pg_catalog.pg_index i"
                        " JOIN pg_catalog.pg_class ic ON ic.oid = i.indexrelid"
                        " CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, n)"
                        " JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum"
                        " WHERE i.indrelid = $1::oid AND ic.relname = $2 AND k.n <= i.indnkeyatts ORDER BY k.n",
                        {tableOid, constraint});
    std::vector<std::string> names;
    for (int i = 0; i < r.RowCount(); ++i) {
        names.push_back(r.Text(i, 0));
    }
    return names;
}

void Catalog::LoadNames() {
    // The alias list renames the subquery's columns. Its oid is text, so it is cast back for the
    // join.
    Result r = pq_.Exec("SELECT t.relname FROM (" + std::string(kVisibleTables) +
                        ") t (oid, relname, relkind)"
                        " UNION ALL SELECT a.attname FROM (" +
                        kVisibleTables +
                        ") t (oid, relname, relkind)"
                        " JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid::oid"
                        " WHERE a.attnum > 0 AND NOT a.attisdropped");
    // Takes the keywords that are reserved fully or in part. Unreserved ones stay usable as names:
    // a column "name" is kept, a column "order" is dropped.
    Result keywords = pq_.Exec("SELECT word FROM pg_catalog.pg_get_keywords() WHERE catcode IN ('R', 'T', 'C')");
    std::set<std::string> reserved;
    for (int i = 0; i < keywords.RowCount(); ++i) {
        reserved.insert(keywords.Text(i, 0));
    }
    for (int i = 0; i < r.RowCount(); ++i) {
        const std::string stored = r.Text(i, 0);
        const std::string folded = FoldCase(stored);
        if (reserved.count(folded)) {
            continue;
        }
        names_[folded].insert(stored);
    }
    // Set last, so that a query that throws leaves it false and the next StoredName loads again.
    namesLoaded_ = true;
}

// With just "Guns" stored, "guns" gives "Guns". With "Guns" and "guns" both stored, "GUNS" equals
// neither and gives an empty string.
std::string Catalog::StoredName(const std::string& word) {
    if (!namesLoaded_) {
        LoadNames();
    }
    auto found = names_.find(FoldCase(word));
    if (found == names_.end()) {
        return "";
    }
    // "Guns" and "guns" both stored: the one spelled as written, else none.
    if (found->second.count(word)) {
        return word;
    }
    return found->second.size() == 1 ? *found->second.begin() : "";
}

// A null constraint means all references of the table. Foreign keys over several columns are left
// out by the cardinality test, so element 1 of conkey and confkey is the whole reference.
std::vector<DeclaredReference> Catalog::ReferencesOf(const PgTable& table, const std::string* constraint) {
    std::vector<std::string> params{table.oid};
    std::string sql = "SELECT a.attname, t.relname, p.attname FROM pg_catalog.pg_constraint k"
                      " JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = k.conkey[1]"
                      " JOIN pg_catalog.pg_class t ON t.oid = k.confrelid"
                      " JOIN pg_catalog.pg_attribute p ON p.attrelid = k.confrelid AND p.attnum = k.confkey[1]"
                      " WHERE k.conrelid = $1::oid AND k.contype = 'f' AND cardinality(k.conkey) = 1";
    // The placeholder and its parameter must be added together, or their counts would not agree.
    if (constraint) {
        sql += " AND k.conname = $2";
        params.push_back(*constraint);
    }
    Result r = pq_.Exec(sql + " ORDER BY k.conname", std::vector<Param>(params.begin(), params.end()));
    std::vector<DeclaredReference> references;
    for (int i = 0; i < r.RowCount(); ++i) {
        references.push_back({r.Text(i, 0), r.Text(i, 1), r.Text(i, 2)});
    }
    return references;
}

std::vector<DeclaredReference> Catalog::References(const PgTable& table) {
    return ReferencesOf(table, nullptr);
}

std::optional<DeclaredReference> Catalog::ReferenceNamed(const PgTable& table, const std::string& constraint) {
    std::vector<DeclaredReference> named = ReferencesOf(table, &constraint);
    if (named.empty()) {
        return std::nullopt;
    }
    // Constraint names are unique within a table, so there is no second row to choose from.
    return named.front();
}

} // namespace arsenal::data::pg
