#pragma once
// What the server's catalogue tells about the register: the tables and views the role sees, each
// table's fields, the columns that tell one row from another, the values it keeps unique, and
// whether the role may change its rows.
//
// The key, in order of preference: the primary key; a unique index over columns that are all
// NOT NULL. The schema Arsenal creates gives a table without a key of its own a hidden identity
// column (kHiddenKeyColumn) as its primary key; that column is never shown as a field. A table
// without a key, a view and the like are read as a query and cannot be changed.

#include "data/Engine.h"
#include "data/Value.h"
#include "data/pg/PgConnection.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace arsenal::data::pg {

inline constexpr const char* kHiddenKeyColumn = "arsenal_key";

struct PgTable {
    std::string name; // as stored
    std::string oid;
    char kind = 'r'; // pg_class.relkind: r table, p partitioned table, v view, m materialized view, f foreign
};

struct PgTableShape {
    std::vector<FieldDef> fields;
    // Per field: the table gives a value when a new row leaves the field out.
    std::vector<bool> hasDefault;
    // Per field: its type has no ordinary equality (json, arrays, ...): compared in its text form.
    std::vector<bool> textCompare;
    // Per field: its type as the server writes it, with its modifier ("numeric(10,2)", "uuid").
    std::vector<std::string> types;
    // The key's columns as stored, their types for the server (format_type), and the field each
    // is (-1: the hidden key). Empty when the rows cannot be told apart.
    std::vector<std::string> key;
    std::vector<std::string> keyTypes;
    std::vector<int> keyFields;
    // One integer column: the keys may be a dense run that positions map to by arithmetic.
    bool integerKey = false;
    // Why the rows cannot be changed (a view, no key, no right to change them); empty when they can.
    std::string readOnlyReason;
};

class Catalog {
public:
    explicit Catalog(PgConnection& pq) : pq_(pq) {}

    // The tables and views the role sees, in the order they were made.
    std::vector<PgTable> Tables();
    // The table by its name, matched without regard to case; throws EDatabaseError (Missing).
    PgTable Resolve(const std::string& name);
    PgTableShape Shape(const PgTable& table);
    // The stored spelling of a plain name of a statement, if it is a table's or field's name
    // (not a keyword); empty otherwise or when two stored names differ only in case.
    std::string StoredName(const std::string& word);
    // The fields of a unique index or constraint of the table, by the name the server gave.
    std::vector<std::string> UniqueColumns(const std::string& tableOid, const std::string& constraint);
    // The references of one field each the table declares: the field, the table and field it
    // refers to.
    std::vector<DeclaredReference> References(const PgTable& table);
    // The reference of one field the table declares under that name, when there is one.
    std::optional<DeclaredReference> ReferenceNamed(const PgTable& table, const std::string& constraint);

private:
    void LoadNames();
    std::vector<DeclaredReference> ReferencesOf(const PgTable& table, const std::string* constraint);

    PgConnection& pq_;
    bool namesLoaded_ = false;
    std::map<std::string, std::set<std::string>> names_; // folded -> the stored spellings
};

} // namespace arsenal::data::pg
