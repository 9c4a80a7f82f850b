#pragma once
// Reads an Access file in a helper process of our own (arsenal-mdbread, data/access/MdbReadMain.cpp),
// so that libmdb crashing, looping or eating memory on a damaged file becomes an EDatabaseError
// naming the file and never takes the program down. The helper copies the file into a new SQLite
// file; for browsing, that copy is loaded into `target` and removed.

#include "data/import/RegisterCopy.h"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace arsenal::data {

// The helper's file name; looked for beside the running program, then in its ../libexec/arsenal/.
// Without it an Access file is not read: each call below then throws EDatabaseError naming it.
inline constexpr const char* kMdbReaderName = "arsenal-mdbread";

// Reads every user table of an Access file into the empty SQLite database `target`.
void ImportAccessFileIsolated(const std::string& path, sqlite3* target);

// The Access file copied into the new SQLite file `target` (which must not exist), checked value by
// value; see CopyRegister. `leftOut`, when given, gets what the copy does not carry.
CopySummary CopyAccessFileIsolated(const std::string& path, const std::string& target,
                                   const CopyProgress& progress = {}, std::vector<std::string>* leftOut = nullptr);

// What a copy of the Access file would not carry (saved queries, rules SQL cannot say, ...), one
// phrase each, read without copying it.
std::vector<std::string> AccessFileLeftOut(const std::string& path);

} // namespace arsenal::data
