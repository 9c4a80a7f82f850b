#pragma once
// The server settings every statement of the program relies on (the text forms of dates,
// intervals, floats and binary values; the statement time limit) and how a connection gets them:
// as startup options where the server takes them, else at the start of every transaction, as
// behind a pooler that hands the server's connection to other clients between transactions. A
// link may add its own options, but none that changes what the program relies on.

#include "data/pg/PgLink.h"

#include <string>

namespace arsenal::data::pg {

// How long the server may run one statement before it cancels it itself.
inline constexpr int kStatementTimeoutMs = 8000;

// The setting the startup options give "on": seen on the connection, the options reached the
// server itself and hold for as long as the connection lasts.
inline constexpr const char* kStartupMark = "arsenal.startup";

// The startup options that set the settings and the mark, followed by the link's own.
std::string StartupOptions(const std::string& linkOptions);

// One statement that gives the current transaction the settings (and the search path the role
// starts with, which another client of a pooler may have changed on the server's connection).
const std::string& TransactionSettingsSql();

// Throws EDatabaseError (Kind::Damaged) naming the link when its options are not all of the form
// -c name=value (--name=value), or set what the program relies on (or the search path). `source`
// names where options the link does not hold itself come from, after "из" (ResolvedLink::Source).
void CheckLinkOptions(const PgLink& link, const std::string& options, const std::string& source = {});

} // namespace arsenal::data::pg
