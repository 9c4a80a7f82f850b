/*
 * Lets a file be written under a temporary name and appear under its final one in a single step.
 * The constructor makes an empty part file, the caller fills it through PartPath, and Publish
 * flushes and renames it. Without a successful Publish the destructor deletes the part.
 * WhyNotCreatable runs the same checks ahead of time and leaves nothing behind.
 */
#include "data/import/PartFile.h"

#include "data/DatabaseError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arsenal::data {

namespace {

std::string Folder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For "/a.db" the slash is at 0 and the part before it is empty, so the root is named
    // outright.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Best effort: a path that cannot be opened or flushed is passed over without an error.
void SyncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

[[noreturn]] void Taken(const std::string& path) {
    throw EDatabaseError("Файл \"" + path + "\" уже есть: копия в него не записывается.");
}

} // namespace

std::string FileErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "нет прав на запись";
    case EROFS:
        return "диск только для чтения";
    case ENOSPC:
    case EDQUOT:
        return "нет места на диске";
    case EFBIG:
        return "файл получился бы больше допустимого";
    case ENOENT:
    case ENOTDIR:
        return "такой папки нет";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case EIO:
        return "ошибка ввода-вывода";
    default:
        return "системная ошибка " + std::to_string(error);
    }
}

namespace {

// Makes the hidden part file beside `path`; its name, or the errno when the folder refuses it.
int MakePart(const std::string& path, std::string* part) {
    // In the same folder, so the later rename stays within one file system. "/data/a.db" gives
    // "/data/.a.db.part-" and six characters chosen by mkstemp.
    std::string pattern = Folder(path) + "/." + BaseName(path) + ".part-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return errno;
    }
    // A register is as readable as any file its owner makes, not private like a temporary file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    *part = pattern;
    return 0;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so even a symbolic link pointing nowhere counts as a taken
    // name.
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string WhyNotCreatable(const std::string& path) {
    if (Exists(path)) {
        return "такой файл уже есть";
    }
    std::string part;
    if (int error = MakePart(path, &part)) {
        return "в папку \"" + Folder(path) + "\" нельзя записать: " + FileErrorText(error);
    }
    std::remove(part.c_str());
    return {};
}

PartFile::PartFile(std::string path) : path_(std::move(path)) {
    // An early answer only: the name can still be taken while the part is being written, so
    // Publish tests it again.
    if (Exists(path_)) {
        Taken(path_);
    }
    if (int error = MakePart(path_, &part_)) {
        throw EDatabaseError("В папке \"" + Folder(path_) + "\" нельзя создать файл копии \"" + BaseName(path_) +
                             "\": " + FileErrorText(error) + ".");
    }
}

PartFile::~PartFile() {
    if (!published_) {
        std::remove(part_.c_str());
    }
}

void PartFile::Publish() {
    // Contents are flushed before the rename, so that a power failure does not leave the final
    // name on unwritten data.
    SyncPath(part_, O_RDONLY);
    // The kernel tests the name and renames in one step, so a file created in between is not
    // overwritten.
    int rc = ::renameat2(AT_FDCWD, part_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a link fails the same way on a taken name.
        rc = ::link(part_.c_str(), path_.c_str());
        // After a successful link one file has two names, and dropping the part's leaves the final
        // one.
        if (rc == 0) {
            std::remove(part_.c_str());
        }
    }
    if (rc != 0) {
        int error = errno;
        if (error == EEXIST) {
            Taken(path_);
        }
        throw EDatabaseError("Файл копии \"" + path_ + "\" не удаётся записать: " + FileErrorText(error) + ".");
    }
    // Set only after success: a throw above leaves it false, and the destructor then removes the
    // part.
    published_ = true;
    // The new name is an entry in the folder, which needs a flush of its own.
    SyncPath(Folder(path_), O_RDONLY | O_DIRECTORY);
}

} // namespace arsenal::data
