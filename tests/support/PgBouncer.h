#pragma once
// A PgBouncer of the test's own in front of a PgServer: Debian's pgbouncer, configured in a
// temporary folder and run as the server's unprivileged user, listening on 127.0.0.1 at a free
// port and on a Unix socket in that folder. Every database of the server is passed through by its
// name; the listed roles log in without a password (auth_type trust), as the server lets them in.

#include "PgServer.h"
#include "ServerProcess.h"

#include <string>
#include <vector>

namespace arsenal::test {

class PgBouncer {
public:
    // Statement mode takes no transactions: the program cannot work through it.
    enum class Mode { PerClient, Transaction, Statement };
    struct Options {
        Mode mode = Mode::Transaction;
        // Server connections per database and role: 1 makes every client share one.
        int poolSize = 2;
        // Startup options accepted and dropped instead of refused (ignore_startup_parameters).
        bool dropOptions = false;
        // How long a query may wait for a server connection of the pool (0: PgBouncer's 120 s).
        int queryWaitSeconds = 0;
        std::vector<std::string> users{"postgres"};
    };

    PgBouncer(const PgServer& server, Options options);
    ~PgBouncer();
    PgBouncer(const PgBouncer&) = delete;
    PgBouncer& operator=(const PgBouncer&) = delete;

    int Port() const { return port_; }
    // A link to a database through the pooler's socket, or through TCP on the loopback.
    std::string SocketUri(const std::string& db, const std::string& user) const;
    std::string TcpUri(const std::string& db, const std::string& user) const;
    // A libpq connection string through the pooler.
    std::string ConnInfo(const std::string& db, const std::string& user) const;
    std::string LogTail() const { return Tail(log_); }

private:
    void Stop() noexcept;

    std::string root_;
    std::string log_;
    int port_ = 0;
    pid_t pid_ = -1;
    Watchdog watchdog_;
};

} // namespace arsenal::test
