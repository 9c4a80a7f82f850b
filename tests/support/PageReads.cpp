/*
 * Puts a layer over SQLite's default file layer that passes each file operation on and counts
 * reads and shared locks of main database files. SQLite calls Open for a new file, and Open gives
 * it the method table whose functions forward to the real file stored behind ours. The counters
 * and both layers are globals of the process, so two PageReads must not overlap, and a new one
 * goes on from the old counts until Reset.
 */
#include "PageReads.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace arsenal::test {

namespace {

// Atomic, because connections on several threads may count at once.
std::atomic<std::int64_t> reads{0};
std::atomic<std::int64_t> sharedLocks{0};
sqlite3_vfs* real = nullptr;
sqlite3_vfs counting;

// A file of the counting layer: its methods first, the real layer's file after them.
struct CountedFile {
    // Must stay the first member: SQLite holds a pointer to it, which Of casts back to the whole.
    sqlite3_file base;
    bool main;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

CountedFile* Of(sqlite3_file* f) {
    return reinterpret_cast<CountedFile*>(f);
}

int Close(sqlite3_file* f) {
    const int rc = Of(f)->Real()->pMethods ? Of(f)->Real()->pMethods->xClose(Of(f)->Real()) : SQLITE_OK;
    return rc;
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    if (Of(f)->main) {
        // Counts calls, not bytes, and before the outcome is known: a read of a few header bytes
        // adds one just as a whole page does.
        ++reads;
    }
    return Of(f)->Real()->pMethods->xRead(Of(f)->Real(), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    return Of(f)->Real()->pMethods->xWrite(Of(f)->Real(), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Of(f)->Real()->pMethods->xTruncate(Of(f)->Real(), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Of(f)->Real()->pMethods->xSync(Of(f)->Real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Of(f)->Real()->pMethods->xFileSize(Of(f)->Real(), size);
}
int Lock(sqlite3_file* f, int level) {
    // Only the step to the shared level counts, even if the lock is then refused; raising it
    // further for a write adds nothing.
    if (Of(f)->main && level == SQLITE_LOCK_SHARED) {
        ++sharedLocks;
    }
    return Of(f)->Real()->pMethods->xLock(Of(f)->Real(), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Of(f)->Real()->pMethods->xUnlock(Of(f)->Real(), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Of(f)->Real()->pMethods->xCheckReservedLock(Of(f)->Real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Of(f)->Real()->pMethods->xFileControl(Of(f)->Real(), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Of(f)->Real()->pMethods->xSectorSize(Of(f)->Real());
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Of(f)->Real()->pMethods->xDeviceCharacteristics(Of(f)->Real());
}

// Version 1 of the methods: no shared memory (WAL) and no memory mapping, so that every page the
// engine wants is read through xRead.
const sqlite3_io_methods kMethods = {
    1,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    CountedFile* file = Of(f);
    std::memset(file, 0, sizeof(CountedFile));
    file->main = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = real->xOpen(real, name, file->Real(), flags, outFlags);
    // SQLite closes a file whose methods are set even when opening it failed, so ours are set only
    // if the real layer set its own.
    file->base.pMethods = file->Real()->pMethods ? &kMethods : nullptr;
    return rc;
}

} // namespace

PageReads::PageReads() {
    // The default layer is registered during initialization, so this must come before the search
    // for it.
    sqlite3_initialize();
    real = sqlite3_vfs_find(nullptr);
    if (!real) {
        throw std::runtime_error("SQLite has no file layer");
    }
    // Starting from a copy leaves everything but opening, such as deleting files or resolving
    // paths, to the real layer's functions.
    counting = *real;
    counting.zName = "arsenal-page-reads";
    // SQLite allocates this many bytes for each file, so it must cover our part and the real
    // layer's part behind it.
    counting.szOsFile = static_cast<int>(sizeof(CountedFile)) + real->szOsFile;
    counting.xOpen = Open;
    counting.pNext = nullptr;
    if (sqlite3_vfs_register(&counting, 1) != SQLITE_OK) {
        throw std::runtime_error("cannot put the counting file layer in place");
    }
}

PageReads::~PageReads() {
    // The real layer becomes the default first, so that SQLite need not choose another when ours
    // goes.
    sqlite3_vfs_register(real, 1);
    sqlite3_vfs_unregister(&counting);
}

std::int64_t PageReads::Count() const {
    return reads.load();
}

std::int64_t PageReads::SharedLocks() const {
    return sharedLocks.load();
}

void PageReads::Reset() {
    reads = 0;
    sharedLocks = 0;
}

} // namespace arsenal::test
