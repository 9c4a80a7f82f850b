// A transaction started together with its first statement: a write costs its statement and its
// commit, two exchanges with the server, and holds a pooler's server connection no longer.

#include "data/pg/PgConnection.h"

namespace arsenal::data::pg {

Result PgConnection::BeginWith(const std::string& sql, const std::vector<Param>& params) {
    EnsureConnected();
    if (InTransaction()) {
        return Exec(sql, params);
    }
    const std::string prepared = pooled_ ? std::string() : Prepared(sql);
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const Param& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
    }
    const int n = static_cast<int>(values.size());
    std::vector<std::function<int()>> sends;
    sends.emplace_back([&] { return PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0); });
    if (pooled_) {
        // The settings first in the transaction, on the server connection the pooler gives it.
        sends.emplace_back([&] {
            return PQsendQueryParams(conn_, TransactionSettingsSql().c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        });
    }
    sends.emplace_back([&] {
        return prepared.empty() ? PQsendQueryParams(conn_, sql.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0)
                                : PQsendQueryPrepared(conn_, prepared.c_str(), n, values.data(), nullptr, nullptr, 0);
    });
    try {
        return Result(Pipeline(sends, sql));
    } catch (const StatementError& e) {
        // A plan a column's new type made stale (0A000): prepared again when the owner of the
        // transaction, which is lost, runs it again.
        if (e.SqlState() == "0A000") {
            prepared_.erase(sql);
        }
        throw;
    }
}

} // namespace arsenal::data::pg
