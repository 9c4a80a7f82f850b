#include "data/FileHeader.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Not blocking, and looked at again once open: a pipe put in the file's place meanwhile would
    // hold the open until someone wrote into it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw EDatabaseError(messages::FileUnreadable(path, errno));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (S_ISREG(st.st_mode)) {
            throw EDatabaseError(messages::FileUnreadable(path, error));
        }
        CheckRegular(path, st);
    }
    FileHeader h;
    h.size = st.st_size;
    h.mode = st.st_mode;
    char buf[100];
    ssize_t n = ::read(fd, buf, sizeof buf);
    int readErrno = errno;
    ::close(fd);
    if (n < 0) {
        throw EDatabaseError(messages::FileUnreadable(path, readErrno));
    }
    h.bytes.assign(buf, static_cast<size_t>(n));
    return h;
}

bool MayWrite(const std::string& path, mode_t mode) {
    return (mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

} // namespace arsenal::data
