#include "data/FileHeader.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace arsenal::data {

namespace {

void CheckRegular(const std::string& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        throw EDatabaseError(messages::IsFolder(path));
    }
    if (!S_ISREG(st.st_mode)) {
        throw EDatabaseError(messages::NotRegularFile(path, messages::SpecialFileKind(st.st_mode)));
    }
}

} // namespace

FileHeader ReadFileHeader(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            throw EDatabaseError(messages::FileNotFound(path), EDatabaseError::Kind::Missing);
        }
        throw EDatabaseError(messages::FileInaccessible(path, errno));
    }
    CheckRegular(path, st);
    // Read through SQLite's own layer over files rather than a descriptor of this function's:
    // closing one would let go of every lock the program's connections hold on the file (POSIX
    // locks are the process's), and let another program write under their reads. SQLite keeps its
    // descriptors open while the process holds locks on the file.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    std::vector<std::max_align_t> space(static_cast<size_t>(vfs->szOsFile) / sizeof(std::max_align_t) + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    int flags = 0;
    errno = 0;
    if (vfs->xOpen(vfs, path.c_str(), file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) != SQLITE_OK) {
        const int error = errno != 0 ? errno : EIO; // the system's reason, which the layer leaves
        throw EDatabaseError(messages::FileUnreadable(path, error));
    }
    FileHeader h;
    h.mode = st.st_mode;
    sqlite3_int64 size = 0;
    char buf[100];
    const int rc = file->pMethods->xFileSize(file, &size);
    const int readRc =
        rc == SQLITE_OK
            ? file->pMethods->xRead(file, buf, static_cast<int>(std::min<sqlite3_int64>(size, sizeof buf)), 0)
            : rc;
    file->pMethods->xClose(file);
    if (readRc != SQLITE_OK) {
        throw EDatabaseError(messages::FileUnreadable(path, EIO));
    }
    h.size = static_cast<off_t>(size);
    const size_t n = static_cast<size_t>(std::min<sqlite3_int64>(size, sizeof buf));
    h.bytes.assign(buf, n);
    return h;
}

bool MayWrite(const std::string& path, mode_t mode) {
    return (mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

} // namespace arsenal::data
