/*
 * Makes a uniquely named folder when constructed; the destructor deletes the copy file, then the
 * folder.
 */
#include "data/access/TempFolder.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace arsenal::data {

TempFolder::TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/arsenal-mdb-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        // Saved at once, since building the message may change errno.
        int error = errno;
        throw EDatabaseError(
            "Не удаётся создать временную папку для чтения базы данных Access: " + messages::SystemReason(error) + ".");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The copy goes first because rmdir removes only an empty folder.
    std::remove(File().c_str());
    ::rmdir(path_.c_str());
}

} // namespace arsenal::data
