/*
 * Runs statements over one non-blocking libpq connection: a statement is sent, then poll waits
 * against a deadline while the answer is collected. Exec, ExecOnce, ExecScript, Describe and
 * CopyInBegin connect first when there is no connection; CopyInPut and CopyInEnd do not, and need
 * a successful CopyInBegin before them. Broken and NoAnswer drop the connection so that the next
 * statement makes a new one, while Refused keeps it unless the server was ending it. Prepared
 * names belong to one connection, so prepared_ is emptied with it.
 */
#include "data/pg/PgConnection.h"

#include "data/Messages.h"
#include "data/pg/ConnectFailure.h"
#include "data/pg/LinkState.h"
#include "data/pg/ServerErrors.h"

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;
using Clock = std::chrono::steady_clock;

// Statements prepared on one connection; past this many they are all let go.
constexpr size_t kMaxPrepared = 256;

using messages::Quoted;

} // namespace

// libpq gives NULL as empty text, which reads as 0 here; ask IsNull first where the difference
// matters.
std::int64_t Result::Integer(int row, int column) const {
    return std::strtoll(PQgetvalue(r_.get(), row, column), nullptr, 10);
}

Value Result::ValueAt(int row, int column) const {
    if (IsNull(row, column)) {
        return Value();
    }
    return ValueFromText(PQftype(r_.get(), column), PQgetvalue(r_.get(), row, column));
}

FieldDef Result::FieldAt(int column) const {
    return FieldForType(PQfname(r_.get(), column), PQftype(r_.get(), column), PQfmod(r_.get(), column));
}

// The count arrives as text, empty for a statement that has none, which strtoll turns into 0.
std::int64_t Result::Affected() const {
    return std::strtoll(PQcmdTuples(r_.get()), nullptr, 10);
}

PgConnection::PgConnection(std::shared_ptr<LinkState> link) : link_(std::move(link)) {
    Connect();
}

PgConnection::~PgConnection() {
    Drop();
}

const ServerLink& PgConnection::Link() const {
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
}

// Makes at most four attempts. The first uses the password the link already holds, if any; passes
// 0, 1 and 2 can each end by asking, and a password failure in pass 3 throws. An answer is stored
// in link_, and the next pass picks it up through link_->Password().
void PgConnection::Connect() {
    const ServerLink& link = link_->Link();
    const std::string server = Quoted(link.ServerName());
    for (int asked = 0;; ++asked) {
        ConnectParams params(link, link_->Password());
        const char* const* keys = params.Keys();
        PGconn* conn = PQconnectdbParams(keys, params.Values(), 0);
        if (conn && PQstatus(conn) == CONNECTION_OK) {
            conn_ = conn;
            // Non-blocking mode keeps sends from stalling inside libpq, where no deadline applies.
            PQsetnonblocking(conn_, 1);
            // The server's notices (a trigger's, a schema's) are not the user's business; libpq
            // would print them on the console.
            PQsetNoticeProcessor(
                conn_, [](void*, const char*) {}, nullptr);
            prepared_.clear();
            ++generation_;
            return;
        }
        // Copied because PQfinish below frees the string; the two password questions are put to
        // conn before that for the same reason.
        const std::string user = conn && PQuser(conn) ? PQuser(conn) : "";
        // The server asked for a password: none was given (needs), or the one given was refused.
        const bool needs = conn && PQconnectionNeedsPassword(conn);
        const bool used = conn && !needs && PQconnectionUsedPassword(conn);
        PQfinish(conn);
        if (!needs && !used) {
            throw ConnectFailure(link, params, user);
        }
        // A password was taken and the connection still failed: only a refused password is asked
        // for again (28P01); a missing database or right is told as such.
        const std::string code = used ? RefusalCode(params) : std::string();
        if (used && !code.empty() && code != "28P01") {
            throw RefusedPastPassword(link, user, code);
        }
        const bool refused = used;
        if (asked == 3) {
            link_->ForgetPassword();
            throw EDatabaseError("Сервер " + server + " не принял пароль пользователя " + Quoted(user) +
                                     " или не пустил его к базе данных " + Quoted(link.DatabaseName()) + ".",
                                 Kind::Other);
        }
        switch (link_->AskPassword(user, refused)) {
        case LinkState::Asked::Given:
            break;
        case LinkState::Asked::Cancelled:
            throw EDatabaseError("Подключение к серверу " + server + " отменено: пароль не введён.", Kind::Other);
        case LinkState::Asked::NobodyToAsk:
            throw EDatabaseError("Сервер " + server + " требует пароль пользователя " + Quoted(user) +
                                     (refused ? ", а пароль из файла паролей PostgreSQL он не принял."
                                              : ", а в файле паролей PostgreSQL его нет."),
                                 Kind::Other);
        }
    }
}

void PgConnection::EnsureConnected() {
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

// The returned reference points into prepared_, which Drop and the limit below clear, so callers
// copy the name before they go on. PQsendPrepare gets no parameter types and leaves the server to
// infer them.
const std::string& PgConnection::Prepared(const std::string& sql) {
    auto found = prepared_.find(sql);
    if (found != prepared_.end()) {
        return found->second;
    }
    // At 256 names the server forgets them first and the map second. Numbering then starts again
    // at arsenal_1, which would clash if the server still knew that name.
    if (prepared_.size() >= kMaxPrepared) {
        Run("DEALLOCATE ALL", {}, {});
        prepared_.clear();
    }
    const std::string name = "arsenal_" + std::to_string(prepared_.size() + 1);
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
    const std::string name = Prepared(sql);
    return Run(sql, params, name);
}

void PgConnection::ExecScript(const std::string& sql) {
    EnsureConnected();
    if (!PQsendQuery(conn_, sql.c_str())) {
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
    const std::string name = Prepared(sql);
    if (!PQsendDescribePrepared(conn_, name.c_str())) {
        Broken();
    }
    PGresult* r = Receive(Deadline());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        Refused(r, sql);
    }
    return Result(r);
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

// Success leaves the connection in COPY mode, to be ended by CopyInEnd or Abandon. Receive cannot
// be used here: it reads until libpq has no more results, and a COPY waiting for rows never gets
// there.
void PgConnection::CopyInBegin(const std::string& sql) {
    EnsureConnected();
    if (!PQsendQuery(conn_, sql.c_str())) {
        Broken();
    }
    const Clock::time_point deadline = Deadline();
    Flush(deadline);
    AwaitResult(deadline, nullptr);
    // The server is ready for rows, or refused the statement (then its answer ends as any does).
    PGresult* r = PQgetResult(conn_);
    if (r && PQresultStatus(r) == PGRES_COPY_IN) {
        PQclear(r);
        copySql_ = sql;
        return;
    }
    if (!r) {
        Broken();
    }
    // A refused statement still has to be read to its null result before the connection can take
    // another; r is held meanwhile for the error.
    for (;;) {
        AwaitResult(deadline, r);
        PGresult* more = PQgetResult(conn_);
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

// An empty `prepared` sends the text itself, otherwise the named statement runs. The values are
// pointers into `params`, null for SQL NULL, and need no lengths because they are zero-terminated
// text; the last 0 asks for text results.
Result PgConnection::Run(const std::string& sql, const std::vector<Param>& params, const std::string& prepared) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const Param& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
    }
    const int n = static_cast<int>(values.size());
    const int sent = prepared.empty()
                         ? PQsendQueryParams(conn_, sql.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0)
                         : PQsendQueryPrepared(conn_, prepared.c_str(), n, values.data(), nullptr, nullptr, 0);
    if (!sent) {
        Broken();
    }
    PGresult* r = Receive(Deadline());
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return Result(r);
    }
    Refused(r, sql);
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

// Reads up to the null result, as libpq takes no new command before that. For the results OK,
// refusal, refusal, the first refusal replaces the OK and the second is dropped. The caller owns
// the returned result, which is never null.
PGresult* PgConnection::Receive(Clock::time_point deadline) {
    Flush(deadline);
    PGresult* first = nullptr;
    for (;;) {
        AwaitResult(deadline, first);
        PGresult* r = PQgetResult(conn_);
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
    // A lost connection can also leave an error result; checking the status makes it a break and
    // not a refusal.
    if (!first || PQstatus(conn_) != CONNECTION_OK) {
        PQclear(first);
        Broken();
    }
    return first;
}

// The time left is worked out on each pass, so a signal that interrupts poll does not stretch the
// wait. Less than a whole millisecond rounds down to 0 and counts as no answer.
void PgConnection::Wait(bool forWrite, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            NoAnswer();
        }
        pollfd fd{PQsocket(conn_), static_cast<short>(forWrite ? POLLOUT | POLLIN : POLLIN), 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready > 0) {
            // Input is read even while waiting to write: a server stuck sending its own output may
            // stop reading ours, and neither side could go on.
            if (forWrite && (fd.revents & POLLIN) && !PQconsumeInput(conn_)) {
                Broken();
            }
            return;
        }
        if (ready < 0 && errno != EINTR) {
            Broken();
        }
    }
}

void PgConnection::Broken() {
    Drop();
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
