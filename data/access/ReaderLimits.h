#pragma once
// What the Access reader helper may spend on one file, in proportion to its size with a small
// floor: reading and copying a sound file costs far less, while a damaged one that sends libmdb
// round in circles or after memory is stopped soon. A 500 KB file gets 3 s of processor time and
// 52 MB of memory; a 100 MB one 6.7 minutes and 850 MB.

namespace arsenal::data {

struct ReaderLimits {
    long cpuSeconds;
    long long memoryBytes; // the data segment and private mappings
    long long outputBytes; // the largest file it may write
    long wallSeconds;      // the program's own watch, for a helper that waits instead of working
};

inline ReaderLimits ReaderLimitsFor(long long fileSize) {
    const long long mb = 1 << 20;
    ReaderLimits limits{};
    limits.cpuSeconds = 2 + static_cast<long>(fileSize / (256 * 1024));
    limits.memoryBytes = 48 * mb + 8 * fileSize;
    limits.outputBytes = 64 * mb + 16 * fileSize;
    limits.wallSeconds = 2 * limits.cpuSeconds + 10;
    return limits;
}

} // namespace arsenal::data
