/*
 * Recognises a server link by a file's content and copies a register file into the database the
 * link names. An SQLite source is read directly, with the file check beside the copy; an Access
 * source first becomes a temporary SQLite file, which CopyRegister then reads. Both paths write
 * into the same PgTarget.
 */
#include "data/import/CopyRegisterToServer.h"

#include "data/access/MdbReaderProcess.h"
#include "data/access/TempFolder.h"
#include "data/import/CheckedCopy.h"
#include "data/import/CopyRegisterFile.h"
#include "data/import/SqliteRegister.h"
#include "data/pg/PgLink.h"
#include "data/pg/PgTarget.h"

#include <fstream>
#include <sys/stat.h>

namespace arsenal::data {

bool IsServerLinkFile(const std::string& path) {
    struct stat st {};
    // Missing paths, folders and pipes stop here; opening a pipe to read could block.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string head(100, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to what was read, so a file under 100 bytes brings no padding zeros into the test.
    head.resize(static_cast<size_t>(in.gcount()));
    return pg::LooksLikePgLink(head);
}

CopySummary CopyRegisterToServer(const std::string& source, const std::string& link, pg::PasswordPrompt prompt,
                                 const CopyProgress& progress, std::vector<std::string>* leftOut) {
    const RegisterFileKind kind = RegisterFileKindOf(source);
    // Connected first: a link or a password that does not do is said before the source is read.
    pg::PgTarget target(link, std::move(prompt));
    // Declared before the source: locals are destroyed in reverse order, so the connection closes
    // before its folder object goes.
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<SqliteSource> from;
    std::vector<std::string> accessLeftOut;
    CopySummary summary;
    if (kind == RegisterFileKind::Access) {
        folder = std::make_unique<TempFolder>();
        CopyAccessFileIsolated(source, folder->File(), progress, &accessLeftOut);
        // Opened under the original's name, so messages do not show the temporary path.
        from = SqliteSource::Open(folder->File(), source);
        summary = CopyRegister(*from, target, source, progress);
    } else {
        from = SqliteSource::Open(source);
        summary = CopyCheckedSqlite(*from, source, target, progress);
    }
    if (leftOut) {
        *leftOut = accessLeftOut;
        leftOut->insert(leftOut->end(), from->LeftOut().begin(), from->LeftOut().end());
        leftOut->insert(leftOut->end(), target.LeftOut().begin(), target.LeftOut().end());
    }
    return summary;
}

} // namespace arsenal::data
