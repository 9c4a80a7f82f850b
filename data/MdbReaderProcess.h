#pragma once
// Reads an Access file in a helper process of our own (arsenal-mdbread), so that libmdb crashing,
// looping or eating memory on a damaged file becomes an EDatabaseError naming the file and never
// takes the program down. The helper writes an SQLite copy into a temporary file; it is loaded
// into `target` and removed.

#include <sqlite3.h>
#include <string>

namespace arsenal::data {

// The helper's file name; looked for beside the running program, in its ../libexec/arsenal/, then
// in the build folder. Without it the file is read in this process, as ImportAccessFile does.
inline constexpr const char* kMdbReaderName = "arsenal-mdbread";

// Reads every user table of an Access file into the empty SQLite database `target`, in this process.
void ImportAccessFile(const std::string& path, sqlite3* target);

// Same contract as ImportAccessFile: every user table of the file into the empty `target`.
void ImportAccessFileIsolated(const std::string& path, sqlite3* target);

} // namespace arsenal::data
