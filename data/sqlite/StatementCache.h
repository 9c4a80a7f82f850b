#pragma once
// Statements prepared once and used again: the SQL text is the key. A statement is lent out
// ready to run and reset when the lease ends, so that no finished read keeps the file locked.

#include "data/sqlite/Sqlite.h"

#include <map>
#include <memory>
#include <string>

namespace arsenal::data {

class StatementCache {
public:
    class Lease {
    public:
        Lease(StatementCache& cache, Statement& s) : cache_(&cache), s_(&s) { ++cache_->leases_; }
        ~Lease() {
            s_->Reset();
            --cache_->leases_;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Statement* operator->() const { return s_; }
        Statement& operator*() const { return *s_; }

    private:
        StatementCache* cache_;
        Statement* s_;
    };

    StatementCache(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

    // Throws EDatabaseError when the SQL does not prepare.
    Lease Get(const std::string& sql);
    // Drops every statement (the SQL the store builds has changed); none may be lent out.
    void Clear() { statements_.clear(); }

private:
    // Statements for SQL built from values the user chose are not kept without end.
    static constexpr size_t kMaxStatements = 64;

    sqlite3* db_;
    std::string path_;
    std::map<std::string, std::unique_ptr<Statement>> statements_;
    int leases_ = 0; // statements lent out now: none is dropped while one is
};

} // namespace arsenal::data
