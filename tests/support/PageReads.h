#pragma once
// The pages this process reads from SQLite files, and the times it takes a file's shared lock (a
// read transaction), counted at the file: every connection opened while a PageReads lives (the
// program's own among them) goes through a file layer of the test's that counts each read and
// lock before the real one does it. What a connection's page cache already
// holds is not read again, so a test that measures a step makes another connection write first:
// SQLite then drops the cache of every connection that has not written since.

#include <cstdint>

namespace arsenal::test {

class PageReads {
public:
    PageReads();  // becomes SQLite's default file layer
    ~PageReads(); // the one before it is the default again
    PageReads(const PageReads&) = delete;
    PageReads& operator=(const PageReads&) = delete;

    // Reads of the main database files (not journals) since the last Reset.
    std::int64_t Count() const;
    // Shared locks taken on them since the last Reset.
    std::int64_t SharedLocks() const;
    void Reset();
};

} // namespace arsenal::test
