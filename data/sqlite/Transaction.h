#pragma once
// One transaction on an SQLite connection: begun by the constructor, stored by Commit, rolled back
// quietly by the destructor when Commit was not reached (or failed), so that a write that throws
// halfway leaves the file as it was.

#include <sqlite3.h>
#include <string>

namespace arsenal::data {

class Transaction {
public:
    enum class Lock {
        Deferred,  // takes the locks as the statements need them
        Immediate, // takes the write lock at once, waiting for another writer as the busy timeout allows
    };

    // `path` names the file in messages. Throws EDatabaseError when the transaction cannot begin.
    Transaction(sqlite3* db, std::string path, Lock lock = Lock::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws EDatabaseError when the engine refuses (a deferred constraint, a busy file); the
    // destructor then rolls back.
    void Commit();

private:
    sqlite3* db_;
    std::string path_;
    bool done_ = false;
};

} // namespace arsenal::data
