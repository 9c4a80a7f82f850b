/*
 * Reads a file through the engine as far as it will go and reports how far that was. The first
 * bytes choose the path: a server link is only parsed, while anything else is opened to list its
 * tables, each of which is then read through a TADOTable of its own. An EDatabaseError is recorded
 * as a refusal; other exceptions pass through to the caller.
 */
#include "fuzz/ReadEverything.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/DatabaseError.h"
#include "data/Engine.h"
#include "data/pg/PgLink.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace arsenal::fuzz {

namespace {

// A damaged file may claim more rows and tables than it holds; reading stays bounded.
constexpr int kMaxRows = 2000;
constexpr size_t kMaxTables = 16;

std::vector<std::string> TableNames(arsenal::data::Connection& connection) {
    std::vector<std::string> names = connection.TableNames();
    // The minimum lets resize only shorten the list; a plain resize to 16 would pad three tables
    // with thirteen empty names.
    names.resize(std::min(names.size(), kMaxTables));
    return names;
}

// The values are dropped, since only the reading matters. Errors go to ReadEverything, which
// counts the table only if Close was reached.
void ReadTable(const std::string& connection, const std::string& table) {
    TADOTable t;
    t.SetConnectionString(connection);
    t.SetTableName(table);
    t.Open();
    std::int64_t rows = 0;
    for (t.First(); !t.Eof() && rows < kMaxRows; t.Next(), ++rows) {
        for (int i = 0; i < t.FieldCount(); ++i) {
            t.Fields(i)->AsString();
        }
    }
    // What a grid shows: rows by position, without moving the current row.
    std::int64_t shown = std::min<std::int64_t>(t.ViewRowCount(), 64);
    for (std::int64_t r = 0; r < shown; ++r) {
        for (int i = 0; i < t.FieldCount(); ++i) {
            t.ViewText(r, i);
        }
    }
    // In a table of more than kMaxRows rows, this goes past the point where the loop above
    // stopped.
    t.Last();
    t.RecordCount();
    t.Close();
}

// Only the first message is kept, but each is checked for being empty. The logic_error is thrown
// from within a catch handler, so the handlers beside it do not catch it and it leaves
// ReadEverything.
void Refused(ReadOutcome& outcome, const EDatabaseError& e) {
    std::string message = e.what();
    if (message.empty()) {
        throw std::logic_error("an EDatabaseError without a message");
    }
    if (outcome.firstRefusal.empty()) {
        outcome.firstRefusal = message;
    }
}

} // namespace

ReadOutcome ReadEverything(const std::string& path) {
    ReadOutcome outcome;
    std::vector<std::string> tables;
    // A server link is read, never followed: damaged bytes must not reach out to the network.
    std::ifstream in(path, std::ios::binary);
    std::string head(100, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than 100 bytes makes the read fail, yet gcount still tells how many arrived;
    // cutting to that keeps padding zeros out of the link test.
    head.resize(static_cast<size_t>(in.gcount()));
    if (arsenal::data::pg::LooksLikePgLink(head)) {
        try {
            arsenal::data::pg::ReadPgLink(path);
        } catch (const EDatabaseError& e) {
            Refused(outcome, e);
        }
        return outcome;
    }
    try {
        auto connection = arsenal::data::OpenConnection(path);
        // Set before the tables are listed, so a file that opens but whose list fails still counts
        // as opened.
        outcome.opened = true;
        tables = TableNames(*connection);
    } catch (const EDatabaseError& e) {
        Refused(outcome, e);
        return outcome;
    }
    std::string connection = arsenal::data::BuildConnectionString(path);
    for (const std::string& table : tables) {
        // The try is inside the loop so that one refused table does not keep the rest from being
        // read.
        try {
            ReadTable(connection, table);
            ++outcome.tablesRead;
        } catch (const EDatabaseError& e) {
            Refused(outcome, e);
        }
    }
    return outcome;
}

} // namespace arsenal::fuzz
