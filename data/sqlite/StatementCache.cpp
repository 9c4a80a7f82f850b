/*
 * Finds a statement by its SQL text, prepares it on a miss and lends it out reset; a full cache is
 * emptied whole, but only while nothing is lent.
 */
#include "data/sqlite/StatementCache.h"

namespace arsenal::data {

StatementCache::Lease StatementCache::Get(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        auto prepared = std::make_unique<Statement>(db_, sql, path_);
        if (statements_.size() >= kMaxStatements && leases_ == 0) {
            statements_.clear();
        }
        found = statements_.emplace(sql, std::move(prepared)).first;
    }
    found->second->Reset();
    return Lease(*this, *found->second);
}

} // namespace arsenal::data
