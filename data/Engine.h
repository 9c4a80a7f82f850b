#pragma once
// The seam between the datasets and a database engine. A dataset opens a Connection through the
// file its connection string names; the opener looks at the file's content, never its name, and
// hands it to the engine that recognises it (data/Engines.h):
//
//   an SQLite 3 file            the embedded engine, read and written (read only when the file is);
//   an Access file (Jet, ACE)   read through libmdb into an in-memory copy, read only;
//   a server link               a text file whose first line is a PostgreSQL connection URI
//                               (postgresql://, postgres://) or service=NAME: the register on
//                               that server, read and written as the server's roles allow.
//
// Every engine gives the same things: the tables and their fields, a keyset cursor over a table
// (the count first, keys in chunks around the positions asked for, rows a page at a time, memory
// bounded), a query cursor over one parameterised query, and the insert, update and delete of one
// row, each in one transaction. An update or delete names the row's key and the values the row
// was read with; when no stored row matches them any more, the write is refused with
// EDatabaseError::Kind::RowChanged and nothing is stored. Every failure is an EDatabaseError
// carrying the engine's code and a Russian sentence that names the file, table or field.
// Every outside value reaches SQL as a bound parameter; identifiers are quoted.

#include "data/RecordSource.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data {

// A field of one table whose values are the keys of another table's rows, as the database
// declares it (a reference, a foreign key, of one field); names as stored.
struct DeclaredReference {
    std::string field;
    std::string table; // the table referred to
    std::string key;   // its field the values are
};

class Connection {
public:
    virtual ~Connection() = default;

    // The file the connection string named (the database file, the Access file, the link file),
    // as messages name it.
    virtual const std::string& Source() const = 0;
    // Why nothing can be changed through this connection (a read-only file, an Access file);
    // empty when rows may be changed. A table may still be read-only for a reason of its own.
    virtual std::string ReadOnlyReason() const = 0;
    // Whether its rows can only be read and the windows offer to make an editable copy of the
    // file and work in that (data/import/CopyRegisterFile.h): an Access file.
    virtual bool OffersEditableCopy() const { return false; }
    // Whether reading waits for another machine (a server): a paint then takes only what was
    // read already (RecordSource::RowHeld, ReferenceLookup::Remote).
    virtual bool Remote() const { return false; }

    // The tables (and views) the database holds, in the order they were made.
    virtual std::vector<std::string> TableNames() = 0;
    // The stored name of a table, matched without regard to case (Latin and Cyrillic letters);
    // throws EDatabaseError (Kind::Missing) naming the source and the table.
    virtual std::string ResolveTable(const std::string& name) = 0;
    // A keyset cursor over the table (a name ResolveTable gave). A table whose rows cannot be told
    // apart (no key the engine can use) or a view opens read-only, with that reason.
    virtual std::unique_ptr<RecordSource> OpenTable(const std::string& table) = 0;
    // A cursor over the rows of one statement that reads and returns rows; `:name` markers are
    // bound by name from `params`, never written into the SQL.
    virtual std::unique_ptr<RecordSource> OpenQuery(const std::string& sql, const QueryParameters& params) = 0;

    // The references the database declares for the fields of a table (a name ResolveTable gave).
    virtual std::vector<DeclaredReference> DeclaredReferences(const std::string& table) = 0;
    // The fields of a table, as OpenTable gives them, without reading its rows.
    virtual std::vector<FieldDef> TableFields(const std::string& table) = 0;
    // Up to `limit` rows of a statement that reads rows, in its order and not counted first: the
    // short lists shown beside a field. `:name` markers are bound as OpenQuery binds them; the
    // values are in the columns' order.
    virtual std::vector<Row> ReadRows(const std::string& sql, const QueryParameters& params, int limit) = 0;
};

// What an engine may ask of the person at the keyboard while it connects. Set by the windows;
// without it nothing is asked.
struct ConnectPrompts {
    // A secret the server asks for (its prompt names the server and the role); nullopt when the
    // person cancels. Kept by the engine only in memory, only while its connections live.
    std::function<std::optional<std::string>(const std::string& prompt)> password;
    // A yes-or-no question (whether a password may go to a server whose certificate is not
    // checked); true for yes. Without it the answer is no.
    std::function<bool(const std::string& question)> confirm;
};

// Opens the database the file holds, by its content. Throws EDatabaseError naming the file:
// missing, a folder, not a regular file, unreadable, damaged, held by another program, a link
// that is damaged, names no database or holds a password, or a server that cannot be reached.
// Nothing is ever created or written by opening.
std::shared_ptr<Connection> OpenConnection(const std::string& path, const ConnectPrompts& prompts = {});

// The prompts the datasets pass to OpenConnection; the windows install theirs at start-up.
void SetConnectPrompts(ConnectPrompts prompts);
const ConnectPrompts& CurrentConnectPrompts();

} // namespace arsenal::data
