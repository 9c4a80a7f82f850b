#pragma once
// Reads an Access file in a helper process of our own (arsenal-mdbread, data/access/MdbReadMain.cpp),
// so that libmdb crashing, looping or eating memory on a damaged file becomes an EDatabaseError
// naming the file and never takes the program down. The helper copies the file into a new SQLite
// file; for browsing, that copy is loaded into `target` and removed.

#include "data/import/RegisterCopy.h"

#include <sqlite3.h>
#include <string>

namespace arsenal::data {

// The helper's file name; looked for beside the running program, then in its ../libexec/arsenal/.
// Without it the file is read in this process, as ImportAccessFile does.
inline constexpr const char* kMdbReaderName = "arsenal-mdbread";

// Reads every user table of an Access file into the empty SQLite database `target`, in this process.
void ImportAccessFile(const std::string& path, sqlite3* target);

// Same contract as ImportAccessFile, in the helper process.
void ImportAccessFileIsolated(const std::string& path, sqlite3* target);

// The Access file copied into the new SQLite file `target` (which must not exist), checked value by
// value; see CopyRegister.
CopySummary CopyAccessFileIsolated(const std::string& path, const std::string& target,
                                   const CopyProgress& progress = {});

} // namespace arsenal::data
