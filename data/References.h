#pragma once
// Fields whose values are the numbers (keys) of another table's rows, and the lookups that give a
// person what such a number means: the name of the row it refers to, the rows a typed part of a
// name matches, and whether a row with the number is there at all.
//
// What refers to what is what the database declares (SQLite's foreign keys, an Access file's
// enforced relationships, which its copy keeps as foreign keys, the server's references). A table
// of the register that declares none still gets the register's own: Kontrol.ID_S and Guns.ID_S
// refer to Sotrudniki, Kontrol.ID_G to Guns, wherever the file has those tables and fields.
//
// The name of a row: the employee's FIO, the weapon's model and number; for another table, its
// first text field that is not the key. The names are read for the rows asked only, a screenful
// at a time, and are never part of any row.

#include "data/Engine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace arsenal::data {

struct Reference {
    std::string field; // the referring field, as stored
    std::string table; // the table referred to, as stored
    std::string key;   // its key field, as stored
    TFieldType keyType = ftUnknown;
    std::vector<std::string> names; // its fields that name a row; may be empty
};

// The references of the fields of `table` (a name ResolveTable gave).
std::vector<Reference> FindReferences(Connection& connection, const std::string& table);

// One row a typed text matches: its key as text and its name.
struct ReferenceChoice {
    std::string key;
    std::string name;
};

class ReferenceLookup {
public:
    ReferenceLookup(std::shared_ptr<Connection> connection, Reference reference);

    const Reference& Target() const { return reference_; }
    // Whether its answers come from a server, which a paint must not wait for.
    bool Remote() const;

    // The names of the rows with these keys (the keys as the grid shows them); a key no row has
    // is left out.
    std::map<std::string, std::string> Names(const std::vector<std::string>& keys);
    // Up to `limit` rows whose name holds every word of `text`, in any order (case and ё/е
    // ignored), in the order of their names; when `text` is the key of a row, that row comes first.
    std::vector<ReferenceChoice> Matching(const std::string& text, int limit);
    // Throws EDatabaseError naming the table when no row of it has the key; a key that cannot be
    // looked up now (the database cannot be reached) passes.
    void Check(const std::string& field, const std::string& key);

    // Most keys asked at once.
    static constexpr size_t kMaxKeys = 64;

private:
    std::string NameColumns() const;
    std::string NameOf(const Row& row) const;

    std::shared_ptr<Connection> connection_;
    Reference reference_;
};

} // namespace arsenal::data
