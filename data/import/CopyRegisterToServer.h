#pragma once
// The copy of a register file into the database a server link names: the one way arsenal-import
// moves a register onto a PostgreSQL server (data/pg/PgTarget.h).

#include "data/import/RegisterCopy.h"
#include "data/pg/LinkState.h"

#include <string>
#include <vector>

namespace arsenal::data {

// Whether `path` is a file whose content makes it a server link, as the program tells one.
bool IsServerLinkFile(const std::string& path);

// Copies the register in `source` (an SQLite or an Access file, told by its content; an Access
// file is read by the reader helper into a temporary SQLite copy first) into the database `link`
// names. The password comes from libpq (its password file, PGPASSWORD), else from `prompt`.
// Throws EDatabaseError naming what failed; then the database is as it was. `leftOut`, when
// given, gets what the copy does not carry.
CopySummary CopyRegisterToServer(const std::string& source, const std::string& link, pg::PasswordPrompt prompt,
                                 const CopyProgress& progress = {}, std::vector<std::string>* leftOut = nullptr);

} // namespace arsenal::data
