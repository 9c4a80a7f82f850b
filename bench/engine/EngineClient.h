#pragma once
// What the finding benchmarks share: the engine's own client (sqlite3 for a file, psql for a
// server link) running a statement in the same run as the program, timed, and this process's
// peak memory.

#include <chrono>
#include <string>

namespace arsenal::bench {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from);

// Whether the file is a server link rather than a database file.
bool IsServerLink(const std::string& path);

// Runs the statement through the engine's own client, its rows thrown away (psql fetching 1000
// rows at a time), and returns how long it took; throws when the client fails.
double RunWithEngineClient(const std::string& path, const std::string& sql);

// The statement's first value through the engine's own client, as text.
std::string FirstValueFromEngineClient(const std::string& path, const std::string& sql);

// The columns that tell the table's rows apart, as the engine's own client names them: "rowid"
// for a file; the primary key's columns, quoted, for a server table.
std::string KeyColumns(const std::string& path, const std::string& table);

long PeakRssKb();

} // namespace arsenal::bench
