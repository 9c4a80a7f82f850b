#pragma once
// One connection to the server a link names, through libpq. It connects with the password from
// libpq's password file, or one asked for once per link; it runs one statement at a time with
// every value bound as a text parameter, waiting a bounded time for the answer (a server that
// stops answering gives an error, never a frozen window); and it turns the server's refusals into
// errors. A connection that broke says so for the statement that met it and connects again at
// the next one.

#include "data/DatabaseError.h"
#include "data/Waiting.h"
#include "data/pg/ConnectionSettings.h"
#include "data/pg/PgLink.h"
#include "data/pg/Result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace arsenal::data::pg {

class LinkState;

// How long the server has to answer one statement: after that the connection is given up (the
// server cancels a statement itself after kStatementTimeoutMs).
inline constexpr std::chrono::seconds kAnswerTimeout{10};

// The server refused a statement: its SQLSTATE and the fields it named. The message is a Russian
// sentence naming the server; the stores phrase it for the table and the action.
class StatementError : public EDatabaseError {
public:
    StatementError(const std::string& message, Kind kind, std::string sqlState)
        : EDatabaseError(message, kind, 0, 0, std::move(sqlState)) {}
    std::string column, constraint, table;
    int position = 0; // 1-based character of the statement the server pointed at, 0 if none
};

class PgConnection {
public:
    // Connects now. Throws EDatabaseError (Kind::Connection, or Other for a refused or cancelled
    // password) naming the server and the link.
    explicit PgConnection(std::shared_ptr<LinkState> link);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // A statement, prepared once per connection and run with `params` for $1, $2, ...
    Result Exec(const std::string& sql, const std::vector<Param>& params = {});
    // BEGIN and the transaction's first statement (prepared as Exec's), sent before one Sync with,
    // behind a pooler, the transaction's settings: one exchange with the server. The transaction
    // stays open for its owner to commit or roll back, also when the statement is refused.
    Result BeginWith(const std::string& sql, const std::vector<Param>& params);
    // A statement run as it is, not kept prepared: transaction control, one-off look-ups.
    Result ExecOnce(const std::string& sql, const std::vector<Param>& params = {});
    // Several statements in one text (a schema), through the simple protocol, without parameters.
    void ExecScript(const std::string& sql);
    // The columns a statement gives and the number of its parameters, without running it.
    Result Describe(const std::string& sql);

    // COPY ... FROM STDIN: Begin sends the statement, Put hands the server rows in the COPY text
    // format (whole lines), End finishes the COPY and throws what the server refused in it. Every
    // wait is bounded as a statement's is.
    void CopyInBegin(const std::string& sql);
    void CopyInPut(std::string_view rows);
    void CopyInEnd();

    // How long the server has to answer one statement (kAnswerTimeout unless changed): an
    // administrator's copy of a whole register runs statements longer than a clerk's.
    void SetAnswerTimeout(std::chrono::seconds timeout) { answerTimeout_ = timeout; }
    // Lets the connection go, and with it whatever the server held for it: an open transaction
    // (rolled back by the server), a COPY in progress. The next statement connects again.
    void Abandon() noexcept { Drop(); }

    const PgLink& Link() const;
    // The role the connection logged in as.
    std::string User() const;
    // Counts the connections made; a change means that server-side state (a cursor, an open
    // transaction) went with the connection before.
    int Generation() const { return generation_; }
    bool InTransaction() const;
    // Behind a pooler that did not take the startup options: each transaction sets the settings,
    // and no statement outlives its transaction (no named prepared statements, no held cursors).
    bool Pooled() const { return pooled_; }
    // True when the connection stands and is idle (checked without waiting), so it can serve
    // another dataset.
    bool Usable();

private:
    void Connect();
    // Connects when needed, for a statement about to be sent; refuses one sent while another
    // waits for its answer (something the windows ran during that wait).
    void EnsureConnected();
    // The name the statement is prepared under on this connection, preparing it the first time.
    const std::string& Prepared(const std::string& sql);
    Result Run(const std::string& sql, const std::vector<Param>& params, const std::string& prepared);
    // Sends the queries (each one libpq call) before one Sync and returns the last one's result;
    // throws the first refusal.
    PGresult* Pipeline(const std::vector<std::function<int()>>& sends, const std::string& sql);
    PGresult* Receive(std::chrono::steady_clock::time_point deadline);
    // libpq's next result, noting what a pooler said as it ends the connection: that may stand
    // among a pipeline's results, or before the result that tells the end.
    PGresult* NextResult();
    // Sends what libpq holds for the server; waits until the next result is there (letting
    // `held`, a result taken before, go when that fails); queues COPY data (`put` as libpq's
    // PQputCopyData or PQputCopyEnd) as the socket takes it.
    void Flush(std::chrono::steady_clock::time_point deadline);
    void AwaitResult(std::chrono::steady_clock::time_point deadline, PGresult* held);
    template <typename Put> void QueueCopy(Put put, std::chrono::steady_clock::time_point deadline);
    // The time one statement has for its answer, within what is left of the action's.
    std::chrono::steady_clock::time_point Deadline() const { return DeadlineWithin(answerTimeout_, Budget::Answer); }
    void Wait(bool forWrite, std::chrono::steady_clock::time_point deadline);
    [[noreturn]] void Broken();
    [[noreturn]] void NoAnswer();
    [[noreturn]] void Refused(PGresult* r, const std::string& sql);
    void Drop();

    std::shared_ptr<LinkState> link_;
    PGconn* conn_ = nullptr;
    int generation_ = 0;
    bool pooled_ = false;
    bool waiting_ = false; // a wait for the server is in progress on this connection
    std::chrono::seconds answerTimeout_ = kAnswerTimeout;
    std::string copySql_;                         // the COPY in progress, for its refusal's message
    std::string poolerSaid_;                      // why a pooler ends the connection, as it said
    std::map<std::string, std::string> prepared_; // SQL text -> statement name
    int named_ = 0;                               // statements named on this connection so far
};

} // namespace arsenal::data::pg
