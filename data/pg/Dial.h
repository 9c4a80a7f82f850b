#pragma once
// One attempt to connect with a set of parameters, made step by step through the program's wait
// point (data/Waiting.h), so that the windows go on painting and the person may cancel it. What
// the attempt met is told without libpq's own (English or locale-dependent) words: whether it
// connected, ran out of time, needed a password, and the SQLSTATE and message of a refusal.

#include "data/Waiting.h"
#include "data/pg/ConnectParams.h"

#include <libpq-fe.h>
#include <memory>
#include <string>

namespace arsenal::data::pg {

// How long making a connection may take, to however many of a link's servers.
inline constexpr std::chrono::seconds kConnectTimeout{5};

struct Dialled {
    struct Finish {
        void operator()(PGconn* c) const noexcept { PQfinish(c); }
    };

    // Hands the connection over (the caller then finishes it).
    PGconn* Take() { return conn.release(); }

    std::unique_ptr<PGconn, Finish> conn; // finished when the attempt goes, unless taken
    bool ok = false;
    bool timedOut = false;     // no answer by the deadline
    bool noAttempt = false;    // the parameters cannot be used (libpq did not start)
    bool reachedLogin = false; // the server answered and the login was about to begin
    bool tlsRefused = false;   // the server answered the request for TLS, and no TLS came of it
    bool needsPassword = false;
    bool usedPassword = false;
    std::string sqlState; // of the refusal the server (or a pooler before it) sent; empty if none
    std::string text;     // that refusal's message as it was written
};

// What the server (or a pooler) said refusing, as libpq's message of a connection made verbose
// tells it: the SQLSTATE and the text.
struct ServerSaid {
    std::string sqlState;
    std::string text;
};

// The last refusal in libpq's message, written in the verbose form "SEVERITY:  CODE: text" (the
// severity in the server's language), its text up to the end of the line; empty when none.
ServerSaid LastRefusal(const std::string& message);

// Connects with `params` by `deadline`. `server` names the server in what the person is shown
// while waiting and in the error a cancelled wait throws (EDatabaseError, Kind::Connection).
// With `untilLogin` it stops once the server has answered (and the TLS handshake, if any, has
// succeeded), before anything of the login is sent: a probe that can give nothing away.
Dialled Dial(ConnectParams& params, WaitClock::time_point deadline, const std::string& server, bool untilLogin = false);

} // namespace arsenal::data::pg
