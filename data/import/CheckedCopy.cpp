#include "data/import/CheckedCopy.h"

#include "data/DatabaseError.h"
#include "data/import/SqliteRegister.h"

#include <chrono>
#include <future>
#include <memory>

namespace arsenal::data {

namespace {

// The progress as the copy last told it, which the wait for the check tells again, so that a stop
// asked meanwhile is taken; and whether the progress asked to stop.
class WatchedProgress {
public:
    explicit WatchedProgress(const CopyProgress& progress) : progress_(progress) {}

    void Tell(const std::string& table, std::int64_t done, std::int64_t total) {
        table_ = table;
        done_ = done;
        total_ = total;
        TellAgain();
    }
    void TellAgain() {
        if (!progress_) {
            return;
        }
        try {
            progress_(table_, done_, total_);
        } catch (...) {
            stopped_ = true;
            throw;
        }
    }
    bool Stopped() const { return stopped_; }

private:
    const CopyProgress& progress_;
    std::string table_;
    std::int64_t done_ = 0;
    std::int64_t total_ = -1;
    bool stopped_ = false;
};

// The target, committed only once the check beside it has passed.
class CheckedBeforeCommit : public RegisterTarget {
public:
    CheckedBeforeCommit(RegisterTarget& target, std::unique_ptr<SqliteSource> checker, WatchedProgress& progress)
        : target_(target), progress_(progress), checker_(std::move(checker)),
          check_(std::async(std::launch::async, [this] { checker_->CheckSound(); })) {}
    ~CheckedBeforeCommit() override {
        if (check_.valid()) {
            checker_->Interrupt();
            check_.wait();
        }
    }
    CheckedBeforeCommit(const CheckedBeforeCommit&) = delete;
    CheckedBeforeCommit& operator=(const CheckedBeforeCommit&) = delete;

    // Throws the check's failure, if it failed.
    void AwaitCheck() {
        if (!check_.valid()) {
            return;
        }
        while (check_.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
            progress_.TellAgain();
        }
        check_.get();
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
    WatchedProgress& progress_;
    std::unique_ptr<SqliteSource> checker_;
    std::future<void> check_;
};

} // namespace

CopySummary CopyCheckedSqlite(SqliteSource& from, const std::string& path, RegisterTarget& target,
                              const CopyProgress& progress) {
    // The check's connection, opened while the copy's read keeps writers out, sees the same file;
    // in WAL mode a writer goes on beside a read, and it could see a later one. When it cannot or
    // may not be opened (a writer waits to commit), or another file has taken the name meanwhile, the
    // check runs first, in the copy's own read.
    std::unique_ptr<SqliteSource> checker;
    if (from.WritersWait()) {
        try {
            checker = SqliteSource::Open(path, {}, false);
        } catch (const EDatabaseError& e) {
            if (e.GetKind() != EDatabaseError::Kind::Busy && !from.Replaced()) {
                throw;
            }
        }
    }
    if (checker && from.Replaced()) {
        checker.reset(); // it opened the file now under the name, not the one the copy reads
    }
    if (!checker) {
        from.CheckSound();
        return CopyRegister(from, target, path, progress);
    }
    WatchedProgress watched(progress);
    CheckedBeforeCommit checked(target, std::move(checker), watched);
    try {
        return CopyRegister(from, checked, path, [&](const std::string& table, std::int64_t done, std::int64_t total) {
            watched.Tell(table, done, total);
        });
    } catch (const EDatabaseError&) {
        if (!watched.Stopped()) {
            // Damage the check finds is what to tell, as when the check ran first; it takes no
            // longer than it did then.
            checked.AwaitCheck();
        }
        throw;
    }
}

} // namespace arsenal::data
