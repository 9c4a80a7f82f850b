#include "data/sqlite/Transaction.h"

#include "data/sqlite/Sqlite.h"

namespace arsenal::data {

Transaction::Transaction(sqlite3* db, std::string path, Lock lock) : db_(db), path_(std::move(path)) {
    Execute(db_, lock == Lock::Immediate ? "BEGIN IMMEDIATE" : "BEGIN", path_);
}

Transaction::~Transaction() {
    // The engine may have rolled back already (an I/O error, a full disk); ask before asking again.
    if (!done_ && !sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::Commit() {
    Execute(db_, "COMMIT", path_);
    done_ = true;
}

} // namespace arsenal::data
