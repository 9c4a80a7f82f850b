/*
 * Finds which fields of a table refer to rows of another, then turns such keys into readable names
 * and typed text into candidate rows. FindReferences takes what the database declares, or else the
 * built-in register rules, and settles for each reference the key's type and the fields that name
 * a row. A ReferenceLookup is built from one such result and queries its table through the shared
 * connection. Its queries select the key first and the name fields after it, an order that
 * NameColumns and NameOf must keep in step. Matching and Check both go through Names for an exact
 * key.
 */
#include "data/References.h"

#include "core/Names.h"
#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/SearchText.h"
#include "data/SqlText.h"
#include "data/ValueFormat.h"

#include <algorithm>

namespace arsenal::data {

namespace {

// What the register's own tables refer to when the file declares nothing.
struct RegisterReference {
    const char* table;
    const char* field;
    const char* refersTo;
    const char* key;
};
constexpr RegisterReference kRegisterReferences[] = {
    {"Kontrol", "ID_S", "Sotrudniki", "ID_S"},
    {"Kontrol", "ID_G", "Guns", "ID_G"},
    {"Guns", "ID_S", "Sotrudniki", "ID_S"},
};

// The fields that name a row of the register's tables to a person.
struct RegisterNames {
    const char* table;
    std::vector<const char*> fields;
};
const RegisterNames kRegisterNames[] = {
    {"Sotrudniki", {"FIO"}},
    {"Guns", {"Model_guns", "№_Identifick"}},
};

// The pointer leads into the caller's vector, so it holds only while that vector lives unchanged;
// nullptr when no name fits.
const FieldDef* FindField(const std::vector<FieldDef>& fields, const std::string& name) {
    const auto found =
        std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) { return SameName(f.name, name); });
    return found == fields.end() ? nullptr : &*found;
}

// Applies each built-in rule whose table, field, target table and target key are all present, and
// silently passes over the others. The result carries the names as the database spells them, not
// as the rules do.
std::vector<DeclaredReference> RegisterDefaults(Connection& connection, const std::string& table) {
    std::vector<DeclaredReference> found;
    std::vector<FieldDef> fields;
    for (const RegisterReference& r : kRegisterReferences) {
        if (!SameName(table, r.table)) {
            continue;
        }
        // Read once a rule names this table: a table without rules costs no query here, and the
        // two rules of Kontrol share one reading.
        if (fields.empty()) {
            fields = connection.TableFields(table);
        }
        const FieldDef* field = FindField(fields, r.field);
        if (!field) {
            continue;
        }
        try {
            const std::string refersTo = connection.ResolveTable(r.refersTo);
            const std::vector<FieldDef> keys = connection.TableFields(refersTo);
            if (const FieldDef* key = FindField(keys, r.key)) {
                found.push_back({field->name, refersTo, key->name});
            }
        } catch (const EDatabaseError& error) {
            // Only a missing target means that the rule does not apply. Another error, swallowed
            // here, would pass for a table without references.
            if (error.GetKind() != EDatabaseError::Kind::Missing) {
                throw;
            }
        }
    }
    return found;
}

// The register's own choice wins, with whichever of its fields exist: Guns lacking one of the two
// is named by the other. A register table with none of them falls through to the first text field
// that is not the key, like a table the register does not know.
std::vector<std::string> NameFields(const std::vector<FieldDef>& fields, const std::string& table,
                                    const std::string& key) {
    std::vector<std::string> names;
    for (const RegisterNames& known : kRegisterNames) {
        if (SameName(table, known.table)) {
            for (const char* name : known.fields) {
                if (const FieldDef* field = FindField(fields, name)) {
                    names.push_back(field->name);
                }
            }
        }
    }
    if (!names.empty()) {
        return names;
    }
    for (const FieldDef& field : fields) {
        if (field.type == ftString && !SameName(field.name, key)) {
            return {field.name};
        }
    }
    return {};
}

// A LIKE pattern that finds `text` anywhere, every character of it standing for itself ('!'
// escapes).
std::string ContainsPattern(const std::string& text) {
    // Folded here because Matching compares with arsenal_fold of the column. "50%_A" becomes
    // "%50!%!_a%"; the '!' must stay the one in Matching's ESCAPE clause.
    std::string pattern = "%";
    for (char c : SearchFold(text)) {
        if (c == '%' || c == '_' || c == '!') {
            pattern += '!';
        }
        pattern += c;
    }
    return pattern + "%";
}

// The words of a typed text: what the blanks and commas between them part (the list writes a
// weapon's model and number with a comma between), each once.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // Runs one step past the last character, so that the end of the text closes the last word as a
    // blank would.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool apart = i == text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == ',';
        if (!apart) {
            word += text[i];
            continue;
        }
        // Neighbouring separators, as in "a, b", leave an empty word between them, which is
        // dropped. Repeats are compared as typed, before folding, so "Ил ил" stays two words.
        if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) {
            words.push_back(word);
        }
        word.clear();
    }
    return words;
}

// Whether a text can be a key of that type at all: a server refuses to compare a number with
// letters, where a file's engine finds no row.
bool CanBeKey(TFieldType type, const std::string& text) {
    if (type != ftInteger) {
        return !text.empty();
    }
    // One leading minus is allowed: "-5" has its digits checked from position 1. For "--5" and a
    // lone "-" the check starts at 0 and meets the minus, so both are refused, as is the empty
    // text.
    const size_t digits = text.find_first_not_of('-') == 1 ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

} // namespace

std::vector<Reference> FindReferences(Connection& connection, const std::string& table) {
    std::vector<DeclaredReference> declared = connection.DeclaredReferences(table);
    // All or nothing: a single declared reference turns the built-in rules off for the whole
    // table.
    if (declared.empty()) {
        declared = RegisterDefaults(connection, table);
    }
    std::vector<Reference> references;
    for (const DeclaredReference& d : declared) {
        const std::vector<FieldDef> fields = connection.TableFields(d.table);
        const FieldDef* key = FindField(fields, d.key);
        // A reference whose key field is not among the target's fields is left out, since the
        // lookups could neither select nor compare it.
        if (!key) {
            continue;
        }
        references.push_back({d.field, d.table, key->name, key->type, NameFields(fields, d.table, key->name)});
    }
    return references;
}

ReferenceLookup::ReferenceLookup(std::shared_ptr<Connection> connection, Reference reference)
    : connection_(std::move(connection)), reference_(std::move(reference)) {}

bool ReferenceLookup::Remote() const {
    return connection_->Remote();
}

std::string ReferenceLookup::NameColumns() const {
    std::string columns = QuoteName(reference_.key);
    for (const std::string& name : reference_.names) {
        columns += ", " + QuoteName(name);
    }
    return columns;
}

// Joins the columns after the key with ", ", leaving out blank ones so that no stray comma
// remains. A row without any name text gives an empty name.
std::string ReferenceLookup::NameOf(const Row& row) const {
    std::string name;
    for (size_t i = 1; i < row.size(); ++i) {
        const std::string part = TrimBlanks(DisplayText(ftString, row[i]));
        if (!part.empty()) {
            name += (name.empty() ? "" : ", ") + part;
        }
    }
    return name;
}

// Drops the texts that cannot be keys, then asks for the rest in batches of kMaxKeys: 130 keys go
// as 64, 64 and 2. With no usable key nothing is asked and the map is empty.
std::map<std::string, std::string> ReferenceLookup::Names(const std::vector<std::string>& asked) {
    std::map<std::string, std::string> names;
    std::vector<std::string> keys;
    for (const std::string& key : asked) {
        if (CanBeKey(reference_.keyType, key)) {
            keys.push_back(key);
        }
    }
    for (size_t from = 0; from < keys.size(); from += kMaxKeys) {
        const size_t count = std::min(kMaxKeys, keys.size() - from);
        QueryParameters params;
        std::string markers;
        for (size_t i = 0; i < count; ++i) {
            // The parameter is named without the colon its marker has in the SQL. Numbering
            // restarts at k0 with each batch, as the parameters do.
            params.emplace_back("k" + std::to_string(i), keys[from + i]);
            markers += (i ? ", :k" : ":k") + std::to_string(i);
        }
        const std::string sql = "SELECT " + NameColumns() + " FROM " + QuoteName(reference_.table) + " WHERE " +
                                QuoteName(reference_.key) + " IN (" + markers + ")";
        for (const Row& row : connection_->ReadRows(sql, params, static_cast<int>(count))) {
            // Filed under the key as the row shows it, not under the text that was asked.
            names[DisplayText(reference_.keyType, row[0])] = NameOf(row);
        }
    }
    return names;
}

std::vector<ReferenceChoice> ReferenceLookup::Matching(const std::string& text, int limit) {
    std::vector<ReferenceChoice> choices;
    const std::string typed = TrimBlanks(text);
    if (!typed.empty()) {
        // The whole typed text is tried as a key before it is split into words. One key was asked,
        // so the first entry is the row, however its key is spelled.
        const std::map<std::string, std::string> exact = Names({typed});
        if (!exact.empty()) {
            choices.push_back({exact.begin()->first, exact.begin()->second});
        }
    }
    std::string sql = "SELECT " + NameColumns() + " FROM " + QuoteName(reference_.table);
    QueryParameters params;
    const std::vector<std::string> words = Words(typed);
    // No words, from an empty text or one of commas alone, means no WHERE: the list then starts
    // with the first rows in name order.
    if (!words.empty()) {
        // Without name fields there is nothing to search for the words, so only the exact key can
        // answer.
        if (reference_.names.empty()) {
            return choices;
        }
        // Each word in one of the fields that name the row, in any order: "молот ил 92" is a
        // weapon's model and number both.
        std::string where;
        for (const std::string& word : words) {
            // One parameter for each word, its marker repeated for every name field. Two words
            // over two fields give (A LIKE :w0 OR B LIKE :w0) AND (A LIKE :w1 OR B LIKE :w1).
            const std::string marker = ":w" + std::to_string(params.size());
            params.emplace_back(marker.substr(1), ContainsPattern(word));
            std::string any;
            for (const std::string& name : reference_.names) {
                any += (any.empty() ? "" : " OR ") + std::string("arsenal_fold(") + QuoteName(name) + ") LIKE " +
                       marker + " ESCAPE '!'";
            }
            where += (where.empty() ? "(" : " AND (") + any + ")";
        }
        sql += " WHERE " + where;
    }
    // By the names as a person reads them, case and ё/е aside; the same on every engine.
    std::string order;
    for (const std::string& name : reference_.names) {
        order += "arsenal_fold(" + QuoteName(name) + "), ";
    }
    // The key comes last so that rows with equal names still have a settled order.
    sql += " ORDER BY " + order + QuoteName(reference_.key) + " LIMIT " + std::to_string(limit + 1);
    for (const Row& row : connection_->ReadRows(sql, params, limit + 1)) {
        ReferenceChoice choice{DisplayText(reference_.keyType, row[0]), NameOf(row)};
        // The row found by its key may also match by name; comparing with the front entry keeps it
        // from being listed twice.
        if (static_cast<int>(choices.size()) < limit && (choices.empty() || choices.front().key != choice.key)) {
            choices.push_back(std::move(choice));
        }
    }
    return choices;
}

// A text that cannot be a key, such as letters for an integer key or an empty text, is refused
// without a query, because Names returns nothing for it.
void ReferenceLookup::Check(const std::string& field, const std::string& key) {
    bool found = true;
    try {
        found = !Names({key}).empty();
    } catch (const EDatabaseError&) {
        // A database that cannot be asked now (a server gone, a file busy) keeps the typed value;
        // the engine's own check, where it has one, meets it when the row is stored.
    }
    // Thrown outside the try block: inside it, the handler above would swallow this refusal too.
    if (!found) {
        throw EDatabaseError(messages::NoReferencedRow(key, field, reference_.table, reference_.key));
    }
}

} // namespace arsenal::data
