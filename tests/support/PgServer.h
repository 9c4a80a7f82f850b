#pragma once
// A PostgreSQL server of the test's own: Debian's PostgreSQL 15, made by initdb in a temporary
// folder and run as an unprivileged user (the package's `postgres` when the tests run as root),
// listening on a Unix socket in that folder and, when asked, on a free TCP port of the loopback
// with a certificate made for it at start. It is stopped and its folder removed when the object
// goes, and by a watchdog process when the test process dies without that.
//
// Authentication: every role may connect without a password, except members of the role
// `needs_password`, which must give theirs (scram-sha-256). Replication connections are allowed,
// so a streaming standby can be made of the server.

#include "ServerProcess.h"

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace arsenal::test {

class PgServer {
public:
    struct Options {
        bool tcp = false; // also listen on 127.0.0.1 at a free port, with TLS offered
        int maxConnections = 60;
    };

    explicit PgServer(Options options);
    PgServer() : PgServer(Options{}) {}
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // One server for every test of the process that asks, started at the first call (with TCP).
    static PgServer& Shared();

    const std::string& SocketDir() const { return socketDir_; }
    int Port() const { return port_; }
    // The root certificate the server's certificate is signed with, and one that signed nothing
    // of the server's (for a client that must refuse it).
    const std::string& RootCertificate() const { return rootCert_; }
    const std::string& OtherRootCertificate() const { return otherRootCert_; }

    // A link to a database of this server, holding no password: through the socket, or through
    // TCP to `host` (localhost or 127.0.0.1) with the extra query parameters given ("sslmode=...").
    std::string SocketUri(const std::string& db, const std::string& user) const;
    std::string TcpUri(const std::string& db, const std::string& user, const std::string& extra = {},
                       const std::string& host = "localhost") const;

    // The superuser's connection to a database: the other clerk who sets data up and checks it.
    std::string AdminConnInfo(const std::string& db) const { return ConnInfo(db); }
    // SQL as the superuser `postgres`; throws std::runtime_error with the server's message.
    void Exec(const std::string& sql, const std::string& db = "postgres") const;
    std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::string& db = "postgres") const;
    std::string One(const std::string& sql, const std::string& db = "postgres") const;

    // A new empty database with a name unique in this server ("prefix_N"), owned by `postgres`,
    // in which PUBLIC may use and create in the schema public.
    std::string CreateDatabase(const std::string& prefix);
    // A role that logs in; with a password it belongs to `needs_password`. Made once per name.
    void CreateRole(const std::string& name, const std::string& password = {});

    // Fast shutdown (clients are told and disconnected), start again on the same port and data;
    // freeze and thaw every process of the server (it stops answering, connections stay open).
    void Stop();
    void Start();
    void Freeze();
    void Thaw();
    // Every process of the server killed at once, as a machine losing its power would leave it;
    // Start brings it back through crash recovery.
    void Kill();
    bool Running() const { return postmaster_ > 0; }

    // A streaming standby of this server (a base backup that follows it), on a port of its own;
    // it listens on TCP when this server does. Promote makes it a primary and waits until it is.
    std::unique_ptr<PgServer> MakeStandby();
    void Promote();

private:
    struct StandbyTag {};
    PgServer(StandbyTag, const PgServer& primary);

    // The temporary folder, the paths in it and a free port.
    void MakeFolder(const std::string& prefix);
    // Stops the server and removes its folder, whatever state building it reached.
    void Abandon() noexcept;
    void InitCluster();
    void MakeCertificates();
    void StartWatchdog();
    void StopWatchdog();
    void WaitReady(bool writable);
    std::string ConnInfo(const std::string& db) const;
    std::string LogTail() const;
    std::vector<pid_t> Processes() const;

    Options options_;
    std::string root_; // the temporary folder: data/, the socket, certificates, the log
    std::string data_;
    std::string socketDir_;
    std::string log_;
    std::string rootCert_, otherRootCert_;
    int port_ = 0;
    bool standby_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    pid_t postmaster_ = -1;
    Watchdog watchdog_;
    std::vector<pid_t> frozen_;
    int databases_ = 0;
    std::vector<std::string> roles_;
};

// A libpq connection of the test's own (a second clerk, as far as the program knows), to set
// data up and to check what the program wrote. Throws std::runtime_error with the server's message.
class PgClient {
public:
    explicit PgClient(const std::string& conninfo);
    ~PgClient();
    PgClient(const PgClient&) = delete;
    PgClient& operator=(const PgClient&) = delete;

    // `params` are bound as text to $1, $2, ...
    void Exec(const std::string& sql, const std::vector<std::string>& params = {});
    // Rows as text, NULL as "<null>".
    std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::vector<std::string>& params = {});
    std::string One(const std::string& sql, const std::vector<std::string>& params = {});

private:
    PGresult* Run(const std::string& sql, const std::vector<std::string>& params);
    PGconn* conn_ = nullptr;
};

} // namespace arsenal::test
