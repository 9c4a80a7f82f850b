/*
 * Drives libpq's non-blocking connect: it starts the attempt, then alternates between waiting for
 * the socket and letting libpq take its next step. The outcome is gathered in a Dialled, which
 * owns the connection from the start, so an early return or a throw does not leak it. When an
 * attempt fails, the SQLSTATE and text are cut out of libpq's verbose message.
 */
#include "data/pg/Dial.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <cctype>

namespace arsenal::data::pg {

namespace {

bool IsSqlState(const std::string& s, size_t at) {
    if (at + 5 > s.size()) {
        return false;
    }
    for (size_t i = at; i < at + 5; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!std::isdigit(c) && !std::isupper(c)) {
            return false;
        }
    }
    return true;
}

void ReadRefusal(const std::string& message, Dialled& d) {
    ServerSaid said = LastRefusal(message);
    d.sqlState = std::move(said.sqlState);
    d.text = std::move(said.text);
}

} // namespace

// Searches from the end. In "FATAL:  28P01: no entry" the mark is at 5, the code at 8 and the text
// at 15. A later "LOCATION:  auth.c" line is met first, but its lower-case letters are no
// SQLSTATE, so the search moves on to the left.
ServerSaid LastRefusal(const std::string& message) {
    for (size_t from = message.size(); from > 0;) {
        const size_t at = message.rfind(":  ", from - 1);
        if (at == std::string::npos) {
            break;
        }
        const size_t code = at + 3;
        if (IsSqlState(message, code) && message.compare(code + 5, 2, ": ") == 0) {
            const size_t end = message.find('\n', code + 7);
            return {message.substr(code, 5),
                    message.substr(code + 7, end == std::string::npos ? std::string::npos : end - code - 7)};
        }
        from = at;
    }
    return {};
}

Dialled Dial(ConnectParams& params, WaitClock::time_point deadline, const std::string& server, bool untilLogin) {
    Dialled d;
    const char* const* keys = params.Keys();
    // Keys() rebuilds both arrays and so is called in a statement of its own before Values(). The
    // final 0 keeps libpq from expanding dbname as a connection string.
    d.conn.reset(PQconnectStartParams(keys, params.Values(), 0));
    PGconn* const conn = d.conn.get();
    if (!conn) {
        throw std::bad_alloc();
    }
    // Set before the first answer is read, so that a refusal carries its SQLSTATE.
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    if (PQstatus(conn) == CONNECTION_BAD) {
        // Parameters libpq could not use leave it without a host to try (a service it did not
        // find); a socket that is not there fails at once too, with its host.
        const char* host = PQhost(conn);
        d.noAttempt = !host || !*host;
        ReadRefusal(PQerrorMessage(conn), d);
        return d;
    }
    SocketWait wait;
    wait.deadline = deadline;
    wait.what = "Подключение к серверу " + messages::Quoted(server);
    wait.budget = Budget::Connect;
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state == PGRES_POLLING_READING || state == PGRES_POLLING_WRITING) {
        // Asked for again on each turn, since libpq may change sockets between polls.
        wait.fd = PQsocket(conn);
        wait.read = state == PGRES_POLLING_READING;
        wait.write = state == PGRES_POLLING_WRITING;
        if (wait.fd < 0) {
            break;
        }
        // Read before the poll, which may move the status on. The flag below is set anew each
        // turn, so it stays true only if the last poll failed during the TLS stage.
        const bool negotiating = PQstatus(conn) == CONNECTION_SSL_STARTUP;
        const WaitEnd end = WaitForSocket(wait);
        if (end == WaitEnd::Cancelled) {
            throw EDatabaseError("Подключение к серверу " + messages::Quoted(server) + " отменено.",
                                 EDatabaseError::Kind::Connection);
        }
        if (end == WaitEnd::TimedOut) {
            d.timedOut = true;
            return d;
        }
        state = PQconnectPoll(conn);
        d.tlsRefused = negotiating && state == PGRES_POLLING_FAILED;
        // The startup packet is sent and its answer awaited: the password, if asked, comes after.
        if (PQstatus(conn) == CONNECTION_AWAITING_RESPONSE) {
            d.reachedLogin = true;
            if (untilLogin) {
                return d;
            }
        }
    }
    // Leaving the loop for want of a socket keeps a reading or writing state, which counts as a
    // failure here.
    d.ok = state == PGRES_POLLING_OK && PQstatus(conn) == CONNECTION_OK;
    if (!d.ok) {
        d.needsPassword = PQconnectionNeedsPassword(conn) != 0;
        d.usedPassword = !d.needsPassword && PQconnectionUsedPassword(conn) != 0;
        ReadRefusal(PQerrorMessage(conn), d);
        d.reachedLogin = d.reachedLogin || !d.sqlState.empty() || d.needsPassword || d.usedPassword;
    }
    return d;
}

} // namespace arsenal::data::pg
