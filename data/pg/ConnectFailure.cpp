/*
 * Turns a failed connection into a message for the user by probing the server again. One path
 * opens a fresh connection to read the SQLSTATE of the refusal, which then selects a message. The
 * other pings the server, and if it is silent under a strict TLS mode, checks the root certificate
 * file and pings once more with verification relaxed. Probes with changed settings work on copies
 * of the parameters, so the caller's own values stay as they were.
 */
#include "data/pg/ConnectFailure.h"

#include "data/Messages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;
using messages::Quoted;

PGPing Ping(ConnectParams& p) {
    // Keys() rebuilds both arrays and Values() only returns the second one, so Keys() has to run
    // first. C++ does not fix the order in which arguments are evaluated, hence the separate
    // variable.
    const char* const* keys = p.Keys();
    return PQpingParams(keys, p.Values(), 0);
}

} // namespace

// Drives the connection without blocking in libpq, so that the verbosity can be set before the
// server's refusal arrives. An empty result covers a timeout, a connection that succeeds and a
// message without a recognisable code.
std::string RefusalCode(ConnectParams& params) {
    const char* const* keys = params.Keys();
    PGconn* conn = PQconnectStartParams(keys, params.Values(), 0);
    if (!conn) {
        return {};
    }
    PQsetErrorVerbosity(conn, PQERRORS_SQLSTATE);
    // PQconnectPoll does not apply connect_timeout itself, so one deadline is kept here for the
    // whole attempt. Each wait gets only the time left: after 3 seconds of a 10 second limit, poll
    // may wait 7.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectTimeoutSeconds);
    // libpq asks callers to begin as if the last poll had returned WRITING, that is, to wait until
    // the socket is writable first.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state == PGRES_POLLING_READING || state == PGRES_POLLING_WRITING) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // The socket is asked for on each round because libpq may open another one during the
        // attempt, for instance when it moves to the next host.
        pollfd fd{PQsocket(conn), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // Time run out, no socket, or a poll that fails or times out all end the loop with the
        // state still unfinished, so no code is read below.
        if (left <= 0 || fd.fd < 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        state = PQconnectPoll(conn);
    }
    std::string code;
    if (state == PGRES_POLLING_FAILED) {
        // The server's part reads "FATAL:  3D000"; libpq's own words around it are left alone.
        const std::string message = PQerrorMessage(conn);
        // The last separator is used because the text may hold several attempts. In "FATAL:
        // 3D000" it is found at 5, the code starts at 8, and the length of 13 just meets the
        // minimum of at + 8.
        const size_t at = message.rfind(":  ");
        if (at != std::string::npos && message.size() >= at + 8) {
            code = message.substr(at + 3, 5);
            // Ordinary words in the same place, with lower-case letters or spaces, fail this test
            // and yield an empty code instead of a false one.
            const bool sqlstate = std::all_of(code.begin(), code.end(),
                                              [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
            code = sqlstate ? code : std::string();
        }
    }
    // Reached from each way out of the loop; the message was copied into a string, so the code
    // does not depend on the connection.
    PQfinish(conn);
    return code;
}

// What the server refused after it took the password, by the refusal's SQLSTATE.
EDatabaseError RefusedPastPassword(const ServerLink& link, const std::string& user, const std::string& code) {
    const std::string server = Quoted(link.ServerName());
    const std::string database = Quoted(link.DatabaseName());
    if (code == "3D000") {
        return EDatabaseError("На сервере " + server + " нет базы данных " + database + ": проверьте её имя в ссылке " +
                                  Quoted(link.path) + ".",
                              Kind::Connection);
    }
    if (code == "42501") {
        return EDatabaseError("Сервер " + server + " не пустил пользователя " + Quoted(user) +
                                  ": у него нет права подключаться к базе данных " + database + ".",
                              Kind::Connection);
    }
    if (code == "53300") {
        return EDatabaseError("Сервер " + server +
                                  " не принимает новых подключений: их уже столько, сколько он допускает. "
                                  "Попробуйте ещё раз позже.",
                              Kind::Connection);
    }
    // Also the answer for an empty code, when RefusalCode could not tell the reason.
    return EDatabaseError("Сервер " + server + " не пустил пользователя " + Quoted(user) + " к базе данных " +
                              database +
                              ": у пользователя нет права входа или подключение запрещено настройками сервера.",
                          Kind::Connection);
}

// Why a connection that libpq could not make failed, told without libpq's own (English or
// locale-dependent) text: by asking the server whether it answers at all.
EDatabaseError ConnectFailure(const ServerLink& link, ConnectParams& params, const std::string& user) {
    const std::string server = Quoted(link.ServerName());
    // A ping needs no valid user, password or database, so PQPING_OK means the server is up and
    // the refusal lies in the login or in the kind of server asked for.
    switch (Ping(params)) {
    case PQPING_OK: {
        const std::string attrs = link.Param("target_session_attrs");
        if (attrs == "read-write" || attrs == "primary") {
            // Reachable, but perhaps only standbys: a failover that has not happened yet.
            ConnectParams any = params;
            // Dropping the demand for a primary separates the two causes: if the same login now
            // succeeds, only the server's role stood in the way. If it fails too, the general
            // refusal below applies.
            any.Set("target_session_attrs", "any");
            const char* const* keys = any.Keys();
            PGconn* probe = PQconnectdbParams(keys, any.Values(), 0);
            const bool reached = PQstatus(probe) == CONNECTION_OK;
            PQfinish(probe);
            if (reached) {
                return EDatabaseError("Серверы " + server +
                                          " отвечают, но ни один из них сейчас не главный: изменять данные негде. "
                                          "Когда резервный сервер станет главным, повторите действие.",
                                      Kind::Connection);
            }
        }
        return EDatabaseError("Сервер " + server + " не пустил пользователя " + Quoted(user) + " к базе данных " +
                                  Quoted(link.DatabaseName()) +
                                  ": такой базы нет, у пользователя нет права входа или подключение запрещено "
                                  "настройками сервера.",
                              Kind::Connection);
    }
    // libpq made no attempt to reach a server, so the fault lies in the parameters and the error
    // is marked Damaged, not Connection.
    case PQPING_NO_ATTEMPT:
        if (const std::string service = link.Param("service"); !service.empty()) {
            // Most often the service is not in the service file; libpq tells no more.
            return EDatabaseError("Ссылка на сервер " + Quoted(link.path) + " называет службу " + Quoted(service) +
                                      ", а с её параметрами подключиться нельзя: проверьте, что она описана в файле "
                                      "служб PostgreSQL (pg_service.conf, его место задаёт PGSERVICEFILE).",
                                  Kind::Damaged);
        }
        return EDatabaseError("Ссылка на сервер " + Quoted(link.path) +
                                  " повреждена: с её параметрами подключиться нельзя.",
                              Kind::Damaged);
    case PQPING_REJECT:
        return EDatabaseError("Сервер " + server +
                                  " сейчас не принимает подключений: он запускается, останавливается или занят. "
                                  "Попробуйте ещё раз немного позже.",
                              Kind::Connection);
    default:
        break;
    }
    // What remains is mostly silence, and a failed certificate check looks the same to a ping as a
    // server that is switched off. The steps below separate the two, starting with the local file.
    const std::string mode = link.Param("sslmode");
    if (mode == "verify-full" || mode == "verify-ca") {
        // The server is checked against a root certificate of this machine's; without it, nothing
        // is wrong with the server.
        std::string root = link.Param("sslrootcert");
        const char* env = std::getenv("PGSSLROOTCERT");
        const char* home = std::getenv("HOME");
        if (root.empty()) {
            // Follows libpq's own order: the link's sslrootcert, then PGSSLROOTCERT if not empty,
            // then the file in the home directory. With HOME=/home/u that is
            // /home/u/.postgresql/root.crt.
            root = env && *env ? env : std::string(home ? home : "") + "/.postgresql/root.crt";
        }
        // The word "system" selects the system's certificate store and is not a path, so there is
        // no file to test.
        if (root != "system" && ::access(root.c_str(), R_OK) != 0) {
            // Saved at once, because building the message may change errno.
            const int error = errno;
            return EDatabaseError("Сервер " + server + " проверяется по корневому сертификату из файла " +
                                      Quoted(root) + ", а этот файл не открывается: " + messages::SystemReason(error) +
                                      " (ссылка " + Quoted(link.path) + ").",
                                  Kind::Connection);
        }
    }
    // Mode "require" belongs here because libpq checks the certificate under it too when a root
    // certificate file exists.
    if (mode == "verify-full" || mode == "verify-ca" || mode == "require") {
        // Encrypted, but without checking the certificate: answering now means the check failed.
        ConnectParams probe = params;
        probe.Set("sslmode", "require");
        // Naming a file that does not exist keeps libpq from picking up the default root
        // certificate and verifying after all.
        probe.Set("sslrootcert", "/nonexistent/arsenal-no-root");
        if (Ping(probe) != PQPING_NO_RESPONSE) {
            return EDatabaseError("Сервер " + server +
                                      " не прошёл проверку защищённого соединения: его сертификат не подписан "
                                      "доверенным центром сертификации или выдан на другое имя (ссылка " +
                                      Quoted(link.path) + ").",
                                  Kind::Connection);
        }
    }
    return EDatabaseError("Сервер " + server + " не отвечает: он выключен, недоступен по сети или в ссылке " +
                              Quoted(link.path) + " неверный адрес.",
                          Kind::Connection);
}

} // namespace arsenal::data::pg
