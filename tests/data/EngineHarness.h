#pragma once
// What the engine suite (EngineContractTest.cpp) needs of one engine: a register made for each
// case, the table of it the cases work on, and a second connection, another program on the same
// register, that sets rows up and checks what the engine wrote. A new engine gives one harness and
// one line in EngineHarnesses(); every case of the suite then runs on it.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace arsenal::test {

using TextRows = std::vector<std::vector<std::string>>;

// The table the cases browse, edit and search, as the engine stores it.
struct ContractTable {
    std::string name;
    std::vector<std::string> fields; // in the table's order
    std::string key;                 // a field whose values tell the rows apart
    std::string order;               // how the second connection lists the rows in the table's own order
    std::string text;                // a text field that may be empty
    std::string otherText;           // a second one, which another program changes meanwhile
    std::string required;            // a field a new row must fill
    // A table with a date field, for the date function: its name and the field.
    std::string dateTable;
    std::string dateField;
};

// The employees of the register the test support makes on a file and on a server
// (RegisterRows::Engine), as both engines hold them; the date field is the log's.
extern const ContractTable kRegisterEmployees;

// A table of the register that can only be read, and what its refusal says.
struct ReadOnlyTable {
    std::string path; // what the datasets open to reach it
    std::string table;
    std::vector<std::string> says;
};

class EngineHarness {
public:
    virtual ~EngineHarness() = default;

    // What the datasets open: the register's file or the link to it.
    virtual const std::string& Path() const = 0;
    virtual const ContractTable& Table() const = 0;
    // Whether rows may be changed through the engine; a harness that cannot is given no writes.
    virtual bool Writable() const = 0;

    // The second connection. The SQL quotes names and writes values as text literals, which every
    // engine's second connection reads alike; NULL comes back as "<null>".
    virtual TextRows Read(const std::string& sql) = 0;
    virtual void Write(const std::string& sql) = 0;
    // Adds `count` rows to the table through the second connection.
    virtual void AddRows(int count) = 0;
    // What the n-th new row the cases insert needs besides its text: a key the engine does not
    // number, a required field.
    virtual std::vector<std::pair<std::string, std::string>> NewRow(int n) const = 0;
    // Tables of the register that open read-only, made for the case (a view, a file that cannot be
    // written, a role that may only read, the Access file itself).
    virtual std::vector<ReadOnlyTable> ReadOnlyTables() = 0;
};

struct EngineCase {
    const char* name;
    // Makes the harness and its register for one case; empty when this machine cannot, with the
    // reason in `why` (the case is then skipped).
    std::function<std::unique_ptr<EngineHarness>(std::string& why)> make;
};

inline void PrintTo(const EngineCase& engine, std::ostream* os) {
    *os << engine.name;
}

// Every engine the suite runs on.
std::vector<EngineCase> EngineHarnesses();

// A value as a string literal of SQL.
std::string SqlText(const std::string& value);
// A name quoted for SQL.
std::string SqlName(const std::string& name);

} // namespace arsenal::test
