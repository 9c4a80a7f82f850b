#pragma once
// Many rows put on the server at once, the one way the tools do it (mkdemo --server,
// arsenal-import): in one transaction that the server cancels no statement of, each table's rows
// streamed through COPY ... FROM STDIN in the text format, a few hundred kilobytes at a time.

#include "data/pg/PgConnection.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace arsenal::data::pg {

// How long one statement of a bulk load may keep the server busy before the connection is given
// up: the end of a COPY checks every reference of its rows, an index is built over all of them.
inline constexpr std::chrono::seconds kBulkAnswerTimeout{600};

// The transaction of a bulk load: begun with no statement time limit on the server and the longer
// wait for its answers here. Not committed, it goes with the connection, which the server then
// rolls back whatever it was doing (a COPY included); the next statement connects again.
class BulkTransaction {
public:
    explicit BulkTransaction(PgConnection& pq);
    ~BulkTransaction();
    BulkTransaction(const BulkTransaction&) = delete;
    BulkTransaction& operator=(const BulkTransaction&) = delete;

    void Commit();

private:
    PgConnection& pq_;
    bool open_ = true;
};

class CopyIn {
public:
    // Starts the COPY of `columns` (stored names) of `table`; throws what the server refused.
    CopyIn(PgConnection& pq, const std::string& table, const std::vector<std::string>& columns);

    void Null();
    void Field(std::string_view text);
    void EndRow();
    // Sends the rest and ends the COPY: the server's refusal of any row throws here.
    void Finish();

private:
    void Separate();

    PgConnection& pq_;
    std::string buffer_;
    bool rowStarted_ = false;
};

} // namespace arsenal::data::pg
