#include "data/pg/PgConnection.h"

#include "data/Messages.h"
#include "data/Waiting.h"
#include "data/pg/ConnectFailure.h"
#include "data/pg/ConnectionStart.h"
#include "data/pg/LinkState.h"
#include "data/pg/PgErrors.h"

#include <chrono>
#include <cstring>
#include <poll.h>
#include <strings.h>
#include <utility>

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;
using Clock = std::chrono::steady_clock;

// Statements prepared on one connection; past this many they are all let go.
constexpr size_t kMaxPrepared = 256;

using messages::Quoted;

// BEGIN or START TRANSACTION: it must come first in its transaction, before the settings.
bool BeginsTransaction(const std::string& sql) {
    const size_t start = sql.find_first_not_of(" \t\n");
    const auto is = [&](const char* word) {
        return start != std::string::npos && strncasecmp(sql.c_str() + start, word, std::strlen(word)) == 0;
    };
    return is("BEGIN") || is("START");
}

} // namespace

PgConnection::PgConnection(std::shared_ptr<LinkState> link) : link_(std::move(link)) {
    Connect();
}

PgConnection::~PgConnection() {
    Drop();
}

const PgLink& PgConnection::Link() const {
    return link_->Link();
}

std::string PgConnection::User() const {
    const char* user = conn_ ? PQuser(conn_) : nullptr;
    return user ? user : "";
}

bool PgConnection::InTransaction() const {
    return conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

void PgConnection::Drop() {
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    prepared_.clear();
    poolerSaid_.clear();
}

void PgConnection::Connect() {
    StartedConnection started = StartConnection(*link_);
    conn_ = started.conn;
    PQsetnonblocking(conn_, 1);
    // The server's notices (a trigger's, a schema's) are not the user's business; libpq would
    // print them on the console.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    prepared_.clear();
    ++generation_;
    // Options the server itself took hold for the whole connection; a pooler drops or refuses them, and may
    // give each transaction another server connection: then every transaction sets them.
    pooled_ = true;
    if (started.startupOptions) {
        Result mark = Run(std::string("SELECT current_setting('") + kStartupMark + "', true) = 'on'", {}, {});
        pooled_ = mark.IsNull(0, 0) || !mark.Bool(0, 0);
    }
}

void PgConnection::EnsureConnected() {
    if (waiting_) {
        throw EDatabaseError("Сервер " + Quoted(Link().ServerName()) +
                                 " ещё не ответил на прежний запрос программы: повторите действие, когда он ответит.",
                             Kind::Busy);
    }
    if (!conn_) {
        Connect();
    }
}

// Anything but a standing, idle connection is turned down at once. The poll has a zero timeout, so
// a quiet socket costs no wait and counts as usable.
bool PgConnection::Usable() {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        return false;
    }
    // A server that stopped or restarted has closed the connection: that shows as input.
    pollfd fd{PQsocket(conn_), POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0) {
        if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK) {
            Drop();
            return false;
        }
        while (PGnotify* n = PQnotifies(conn_)) {
            PQfreemem(n);
        }
    }
    return true;
}

const std::string& PgConnection::Prepared(const std::string& sql) {
    auto found = prepared_.find(sql);
    if (found != prepared_.end()) {
        return found->second;
    }
    if (prepared_.size() >= kMaxPrepared) {
        Run("DEALLOCATE ALL", {}, {});
        prepared_.clear();
    }
    // Numbered on: a name let go of singly may still be held by the server.
    const std::string name = "arsenal_" + std::to_string(++named_);
    if (!PQsendPrepare(conn_, name.c_str(), sql.c_str(), 0, nullptr)) {
        Broken();
    }
    PGresult* r = Receive(Deadline());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        Refused(r, sql);
    }
    PQclear(r);
    return prepared_.emplace(sql, name).first->second;
}

Result PgConnection::Exec(const std::string& sql, const std::vector<Param>& params) {
    EnsureConnected();
    if (pooled_) {
        return Run(sql, params, {});
    }
    const bool idle = !InTransaction();
    try {
        return Run(sql, params, Prepared(sql));
    } catch (const StatementError& e) {
        // Prepared before a column it reads changed its type: the server refuses the old plan
        // (0A000, before running anything). Prepared again, and run again outside a transaction;
        // inside one, the transaction is lost and its owner runs it again.
        if (e.SqlState() != "0A000" || prepared_.erase(sql) == 0 || !idle) {
            throw;
        }
        return Run(sql, params, Prepared(sql));
    }
}

void PgConnection::ExecScript(const std::string& sql) {
    EnsureConnected();
    // The statements of one text run as one transaction unless it says otherwise: the settings
    // first.
    const std::string text = pooled_ && !InTransaction() ? TransactionSettingsSql() + ";\n" + sql : sql;
    if (!PQsendQuery(conn_, text.c_str())) {
        Broken();
    }
    PGresult* r = Receive(Deadline());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        Refused(r, sql);
    }
    PQclear(r);
}

Result PgConnection::Describe(const std::string& sql) {
    EnsureConnected();
    if (pooled_) {
        // The unnamed statement, described before the same Sync: on the same server connection.
        return Result(Pipeline({[&] { return PQsendPrepare(conn_, "", sql.c_str(), 0, nullptr); },
                                [&] { return PQsendDescribePrepared(conn_, ""); }},
                               sql));
    }
    for (int attempt = 0;; ++attempt) {
        const std::string name = Prepared(sql);
        if (!PQsendDescribePrepared(conn_, name.c_str())) {
            Broken();
        }
        PGresult* r = Receive(Deadline());
        if (PQresultStatus(r) == PGRES_COMMAND_OK) {
            return Result(r);
        }
        try {
            Refused(r, sql);
        } catch (const StatementError& e) {
            // As in Exec: a plan a column's new type made stale is prepared again.
            if (e.SqlState() != "0A000" || prepared_.erase(sql) == 0 || attempt > 0) {
                throw;
            }
        }
    }
}

// Calls `put` again until libpq takes the data, so the caller's buffer must stay unchanged until
// this returns. The deadline covers all rounds together, not each wait.
template <typename Put> void PgConnection::QueueCopy(Put put, Clock::time_point deadline) {
    for (;;) {
        const int queued = put();
        if (queued == 1) {
            return;
        }
        if (queued < 0) {
            Broken();
        }
        // libpq's buffer is full: wait until the socket takes some of it.
        Wait(true, deadline);
        if (PQflush(conn_) < 0) {
            Broken();
        }
    }
}

void PgConnection::CopyInBegin(const std::string& sql) {
    EnsureConnected();
    if (!PQsendQuery(conn_, sql.c_str())) {
        Broken();
    }
    const Clock::time_point deadline = Deadline();
    Flush(deadline);
    AwaitResult(deadline, nullptr);
    // The server is ready for rows, or refused the statement (then its answer ends as any does).
    PGresult* r = NextResult();
    if (r && PQresultStatus(r) == PGRES_COPY_IN) {
        PQclear(r);
        copySql_ = sql;
        return;
    }
    if (!r) {
        Broken();
    }
    for (;;) {
        AwaitResult(deadline, r);
        PGresult* more = NextResult();
        if (!more) {
            break;
        }
        PQclear(more);
    }
    Refused(r, sql);
}

// A PQflush result of 1 means bytes remain queued, and a later Put or End sends them on. Each call
// has its own deadline, so a long copy is limited per piece and not as a whole.
void PgConnection::CopyInPut(std::string_view rows) {
    QueueCopy([&] { return PQputCopyData(conn_, rows.data(), static_cast<int>(rows.size())); }, Deadline());
    if (PQflush(conn_) < 0) {
        Broken();
    }
}

void PgConnection::CopyInEnd() {
    const Clock::time_point deadline = Deadline();
    QueueCopy([&] { return PQputCopyEnd(conn_, nullptr); }, deadline);
    PGresult* r = Receive(deadline);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        Refused(r, copySql_);
    }
    PQclear(r);
}

Result PgConnection::ExecOnce(const std::string& sql, const std::vector<Param>& params) {
    EnsureConnected();
    return Run(sql, params, {});
}

Result PgConnection::Run(const std::string& sql, const std::vector<Param>& params, const std::string& prepared) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const Param& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
    }
    const int n = static_cast<int>(values.size());
    const auto send = [&] {
        return prepared.empty() ? PQsendQueryParams(conn_, sql.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0)
                                : PQsendQueryPrepared(conn_, prepared.c_str(), n, values.data(), nullptr, nullptr, 0);
    };
    const bool idle = !InTransaction();
    if (pooled_ && idle && !BeginsTransaction(sql)) {
        // The settings and the statement before one Sync: one transaction, on whichever server
        // connection the pooler gives it.
        const auto settings = [&] {
            return PQsendQueryParams(conn_, TransactionSettingsSql().c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        };
        return Result(Pipeline({settings, send}, sql));
    }
    if (!send()) {
        Broken();
    }
    PGresult* r = Receive(Deadline());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        Refused(r, sql);
    }
    Result result(r);
    if (pooled_ && idle && InTransaction()) {
        // A transaction began: its settings, before anything else runs in it.
        Run(TransactionSettingsSql(), {}, {});
    }
    return result;
}

PGresult* PgConnection::Pipeline(const std::vector<std::function<int()>>& sends, const std::string& sql) {
    if (!PQenterPipelineMode(conn_)) {
        Broken();
    }
    for (const auto& send : sends) {
        if (!send()) {
            Broken();
        }
    }
    if (!PQpipelineSync(conn_)) {
        Broken();
    }
    const Clock::time_point deadline = Deadline();
    Flush(deadline);
    // Each query's results end with a null; the Sync's result ends them all.
    struct Held {
        std::vector<PGresult*> results;
        ~Held() {
            for (PGresult* r : results) {
                PQclear(r);
            }
        }
    } held;
    held.results.assign(sends.size(), nullptr);
    size_t query = 0;
    for (;;) {
        AwaitResult(deadline, nullptr);
        PGresult* r = NextResult();
        if (!r) {
            if (++query > sends.size()) {
                Broken();
            }
            continue;
        }
        if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        if (PQstatus(conn_) != CONNECTION_OK || query >= sends.size() || held.results[query]) {
            PQclear(r);
            if (PQstatus(conn_) != CONNECTION_OK) {
                Broken();
            }
            continue;
        }
        held.results[query] = r;
    }
    PQexitPipelineMode(conn_);
    for (PGresult*& r : held.results) {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (r && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_PIPELINE_ABORTED) {
            Refused(std::exchange(r, nullptr), sql);
        }
    }
    if (!held.results.back() || PQresultStatus(held.results.back()) == PGRES_PIPELINE_ABORTED) {
        Broken();
    }
    return std::exchange(held.results.back(), nullptr);
}

void PgConnection::Flush(Clock::time_point deadline) {
    for (;;) {
        const int flushed = PQflush(conn_);
        if (flushed == 0) {
            return;
        }
        if (flushed < 0) {
            Broken();
        }
        Wait(true, deadline);
    }
}

PGresult* PgConnection::NextResult() {
    PGresult* r = PQgetResult(conn_);
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (state && std::strcmp(state, "08P01") == 0) {
        const char* text = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        poolerSaid_ = text ? text : "?";
    }
    return r;
}

// An exception would leave the caller no chance to free `held`, so each failing way out clears it
// first.
void PgConnection::AwaitResult(Clock::time_point deadline, PGresult* held) {
    while (PQisBusy(conn_)) {
        try {
            Wait(false, deadline);
        } catch (...) {
            PQclear(held);
            throw;
        }
        if (!PQconsumeInput(conn_)) {
            PQclear(held);
            Broken();
        }
    }
}

PGresult* PgConnection::Receive(Clock::time_point deadline) {
    Flush(deadline);
    PGresult* first = nullptr;
    for (;;) {
        AwaitResult(deadline, first);
        PGresult* r = NextResult();
        if (!r) {
            break;
        }
        // Several results come from a script: the first refusal, else the first result, counts.
        const ExecStatusType status = PQresultStatus(r);
        const bool refusal = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
        const bool firstRefused =
            first && PQresultStatus(first) != PGRES_COMMAND_OK && PQresultStatus(first) != PGRES_TUPLES_OK;
        if (!first || (refusal && !firstRefused)) {
            PQclear(first);
            first = r;
        } else {
            PQclear(r);
        }
    }
    if (!first || PQstatus(conn_) != CONNECTION_OK) {
        PQclear(first);
        Broken();
    }
    return first;
}

void PgConnection::Wait(bool forWrite, Clock::time_point deadline) {
    SocketWait wait;
    wait.fd = PQsocket(conn_);
    wait.read = true;
    wait.write = forWrite;
    wait.deadline = deadline;
    wait.what = "Ожидание ответа сервера " + Quoted(Link().ServerName());
    waiting_ = true;
    const WaitEnd end = WaitForSocket(wait);
    waiting_ = false;
    switch (end) {
    case WaitEnd::Ready:
        break;
    case WaitEnd::TimedOut:
        NoAnswer();
    case WaitEnd::Cancelled:
        Drop();
        throw EDatabaseError("Ожидание ответа сервера " + Quoted(Link().ServerName()) +
                                 " отменено, и связь с ним прервана. Повторите действие — программа подключится к "
                                 "нему заново.",
                             Kind::Connection);
    }
    if (forWrite && !PQconsumeInput(conn_)) {
        Broken();
    }
}

void PgConnection::Broken() {
    // A pooler says why it ends the connection (its SQLSTATE 08P01) just before it closes it.
    std::string said = std::exchange(poolerSaid_, {});
    if (const ServerSaid last = conn_ ? LastRefusal(PQerrorMessage(conn_)) : ServerSaid{}; last.sqlState == "08P01") {
        said = last.text;
    }
    Drop();
    if (!said.empty()) {
        throw PoolerEnded(Link(), said);
    }
    throw EDatabaseError("Связь с сервером " + Quoted(Link().ServerName()) +
                             " прервалась: сервер остановлен, перезапущен или недоступен. Повторите действие — "
                             "программа подключится к нему заново.",
                         Kind::Connection);
}

// The connection has to go, because a late answer would otherwise be taken for the next
// statement's.
void PgConnection::NoAnswer() {
    Drop();
    throw EDatabaseError("Сервер " + Quoted(Link().ServerName()) + " не ответил за " +
                             std::to_string(answerTimeout_.count()) +
                             " секунд, и связь с ним прервана. Повторите действие — программа подключится к нему "
                             "заново.",
                         Kind::Connection);
}

// Takes over r and clears it before throwing. The state is copied and the error built first, since
// the fields point into r. A state such as 08006 matches the 08 prefix and goes to Broken; 23505
// on a standing connection becomes a StatementError and the connection stays.
void PgConnection::Refused(PGresult* r, const std::string& sql) {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const std::string sqlState = state ? state : "";
    // The server ending the connection (shut down, restarted, the backend killed) is a break.
    if (PQstatus(conn_) != CONNECTION_OK || sqlState.rfind("08", 0) == 0 || sqlState == "57P01" ||
        sqlState == "57P02" || sqlState == "57P03") {
        PQclear(r);
        Broken();
    }
    StatementError error = DescribeRefusal(r, sql, Link(), User());
    PQclear(r);
    throw error;
}

} // namespace arsenal::data::pg
