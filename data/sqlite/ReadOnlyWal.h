#pragma once
// A file in WAL mode opened for reading where SQLite cannot make the file it reads such a file
// with (NAME-shm beside it: a read-only disk, a folder closed for writing). SQLite then says the
// file cannot be opened, as if it were not there. It is still read, as a file nothing changes,
// when no change waits in its write-ahead log (NAME-wal) beside it; else it cannot be read.

#include <string>

namespace arsenal::data {

// The name to open `path` by instead (an SQLite URI naming it immutable, to open with
// SQLITE_OPEN_URI) when its first read, opened read-only, failed with `rc` for that reason; empty
// when it failed for another. Throws EDatabaseError naming `shown` when changes wait in its log.
std::string ReadOnlyWalName(int rc, const std::string& path, const std::string& shown);

} // namespace arsenal::data
