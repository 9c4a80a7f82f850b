#include "data/import/CopyRegisterToServer.h"

#include "data/access/MdbReaderProcess.h"
#include "data/access/TempFolder.h"
#include "data/import/CopyRegisterFile.h"
#include "data/import/SqliteRegister.h"
#include "data/pg/PgLink.h"
#include "data/pg/PgTarget.h"

#include <fstream>
#include <future>
#include <sys/stat.h>

namespace arsenal::data {

namespace {

// The target with the whole source file's check beside the copy: the check reads every page of
// the file, about as long as the copy takes, on a connection of its own (opened while the copy's
// read transaction keeps writers out, so it sees the same file) while the rows go to the server
// and the server builds the indexes. The copy commits only once the check has passed, and a
// damaged file is told as damaged whatever the copy met first.
class CheckedBeforeCommit : public RegisterTarget {
public:
    CheckedBeforeCommit(RegisterTarget& target, const std::string& source)
        : target_(target), checker_(SqliteSource::Open(source)),
          check_(std::async(std::launch::async, [this] { checker_->CheckSound(); })) {}
    ~CheckedBeforeCommit() override {
        if (check_.valid()) {
            checker_->Interrupt();
            check_.wait();
        }
    }

    // Throws the check's failure, if it failed.
    void AwaitCheck() {
        if (check_.valid()) {
            check_.get();
        }
    }

    void CreateTables(const std::vector<CopyTable>& tables) override { target_.CreateTables(tables); }
    const CopyRow& Kept(const CopyRow& row) override { return target_.Kept(row); }
    void BeginRows(size_t table) override { target_.BeginRows(table); }
    void Write(const CopyRow& row) override { target_.Write(row); }
    void Finish() override { target_.Finish(); }
    std::unique_ptr<RegisterSource> ReadBack() override { return target_.ReadBack(); }
    void Commit() override {
        AwaitCheck();
        target_.Commit();
    }

private:
    RegisterTarget& target_;
    std::unique_ptr<SqliteSource> checker_;
    std::future<void> check_;
};

} // namespace

bool IsServerLinkFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string head(100, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return pg::LooksLikePgLink(head);
}

CopySummary CopyRegisterToServer(const std::string& source, const std::string& link, pg::PasswordPrompt prompt,
                                 const CopyProgress& progress, std::vector<std::string>* leftOut) {
    const RegisterFileKind kind = RegisterFileKindOf(source);
    // Connected first: a link or a password that does not do is said before the source is read.
    pg::PgTarget target(link, std::move(prompt));
    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<SqliteSource> from;
    std::unique_ptr<CheckedBeforeCommit> checked;
    std::vector<std::string> accessLeftOut;
    if (kind == RegisterFileKind::Access) {
        folder = std::make_unique<TempFolder>();
        CopyAccessFileIsolated(source, folder->File(), progress, &accessLeftOut);
        from = SqliteSource::Open(folder->File(), source);
    } else {
        from = SqliteSource::Open(source);
        checked = std::make_unique<CheckedBeforeCommit>(target, source);
    }
    CopySummary summary;
    try {
        summary = CopyRegister(*from, checked ? static_cast<RegisterTarget&>(*checked) : target, source, progress);
    } catch (const EDatabaseError&) {
        if (checked) {
            // Damage the check finds is what to tell, as when the check ran first; it takes no
            // longer than it did then.
            checked->AwaitCheck();
        }
        throw;
    }
    if (leftOut) {
        *leftOut = accessLeftOut;
        leftOut->insert(leftOut->end(), from->LeftOut().begin(), from->LeftOut().end());
        leftOut->insert(leftOut->end(), target.LeftOut().begin(), target.LeftOut().end());
    }
    return summary;
}

} // namespace arsenal::data
