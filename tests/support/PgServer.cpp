/*
 * Runs a throwaway PostgreSQL server for tests and talks to it through libpq. Building one goes
 * folder, certificates, cluster, start; a standby instead copies certificates and data from a
 * running primary. The pid in postmaster_ is the shared state: positive while a server is ours to
 * signal and reap, -1 otherwise. SQL helpers open a fresh PgClient per call, so they need a server
 * that is up and leave no session behind.
 */
#include "PgServer.h"

#include "ServerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace arsenal::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The server and its tools come from one folder rather than from PATH, so that initdb,
// pg_basebackup and postgres belong to the same installation.
std::string Bin(const std::string& program) {
    return std::string(ARSENAL_PG_BINDIR) + "/" + program;
}

// Doubles each apostrophe and wraps the text in a pair: it's becomes 'it''s'. Backslashes stay as
// they are, which is right under PostgreSQL's default standard_conforming_strings.
std::string Quote(const std::string& literal) {
    std::string out = "'";
    for (char c : literal) {
        out += c == '\'' ? "''" : std::string(1, c);
    }
    return out + "'";
}

// The first matching line decides, so the +needs_password lines must stay above the trust lines.
// The plus sign means members of that role; being a superuser does not count as membership, so
// postgres still gets in by trust. The word all does not cover replication connections, hence the
// last two lines.
const char* const kHba = "local all +needs_password scram-sha-256\n"
                         "host all +needs_password 127.0.0.1/32 scram-sha-256\n"
                         "host all +needs_password ::1/128 scram-sha-256\n"
                         "local all all trust\n"
                         "host all all 127.0.0.1/32 trust\n"
                         "host all all ::1/128 trust\n"
                         "local replication all trust\n"
                         "host replication all 127.0.0.1/32 trust\n";

} // namespace

// The user comes first because later steps hand files to uid_ and gid_. A constructor that throws
// gets no destructor call, so the catch block has to do the cleaning up itself.
PgServer::PgServer(Options options) : options_(options) {
    ServerUser(uid_, gid_);
    try {
        MakeFolder("arsenal-pg");
        MakeCertificates();
        InitCluster();
        Start();
        // Needs the running server, and must precede any CreateRole with a password, which names
        // this role. Standbys receive it with the base backup.
        Exec("CREATE ROLE needs_password NOLOGIN");
    } catch (...) {
        Abandon();
        throw;
    }
}

// Takes over the primary's options: a hot standby must not have a lower max_connections than its
// primary. The data folder, pg_hba.conf included, comes from the backup, so initdb is not run
// here.
PgServer::PgServer(StandbyTag, const PgServer& primary) : options_(primary.options_), standby_(true) {
    uid_ = primary.uid_;
    gid_ = primary.gid_;
    try {
        MakeFolder("arsenal-pg-standby");
        // The same certificates as the primary's, so a client trusts whichever serves it.
        for (const char* name : {"root.crt", "other-root.crt", "server.crt", "server.key"}) {
            fs::copy_file(primary.root_ + "/" + name, root_ + "/" + name);
            Chown(root_ + "/" + name, uid_, gid_);
        }
        rootCert_ = root_ + "/root.crt";
        otherRootCert_ = root_ + "/other-root.crt";
        // -R writes the standby signal and the connection settings that make the copy follow the
        // primary; -X stream fetches the WAL written meanwhile over a second connection; -c fast
        // asks for a checkpoint at once instead of a spread-out one.
        RunToEnd({{Bin("pg_basebackup"), "-D", data_, "-R", "-X", "stream", "-c", "fast", "-h", primary.socketDir_,
                   "-p", std::to_string(primary.port_), "-U", "postgres", "--no-sync"}},
                 uid_, gid_, log_);
        Start();
    } catch (...) {
        Abandon();
        throw;
    }
}

PgServer::~PgServer() {
    Abandon();
}

// mkdtemp replaces the X's in place and makes the folder with mode 0700 for the calling user, so
// without the Chown a server under another user could not enter it. The port matters without TCP
// too, as it is part of the socket's file name.
void PgServer::MakeFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    data_ = root_ + "/data";
    socketDir_ = root_;
    log_ = root_ + "/server.log";
    Chown(root_, uid_, gid_);
    port_ = FreePort();
}

// Works on a half-built object: with no postmaster there is nothing to stop, and an empty root_
// means that no folder was made. Errors are swallowed because this runs in the destructor and
// while another exception is on its way.
void PgServer::Abandon() noexcept {
    StopWatchdog();
    if (postmaster_ > 0) {
        try {
            Stop();
        } catch (...) {
        }
    }
    if (!root_.empty()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

// The static is built once even if several threads ask together; if building throws, the next call
// tries again. Options{true} sets tcp and leaves maxConnections at 60.
PgServer& PgServer::Shared() {
    static std::unique_ptr<PgServer> server = std::make_unique<PgServer>(Options{true});
    return *server;
}

void PgServer::MakeCertificates() {
    // A root that signs the server's certificate (for localhost and 127.0.0.1), and a root of its
    // own that a client may be told to trust instead.
    const std::string log = root_ + "/openssl.log";
    auto root = [&](const std::string& name, const std::string& subject) {
        RunToEnd({{"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", root_ + "/" + name + ".key", "-out", root_ + "/" + name + ".crt", "-days", "3",
                   "-subj", subject}},
                 ::getuid(), ::getgid(), log);
    };
    root("root", "/CN=Arsenal test root");
    root("other-root", "/CN=Someone else's root");
    {
        // The inner block closes the stream, so the line is on disk before openssl reads the file.
        // The names are given at signing, through -extfile, because the request itself carries
        // none.
        std::ofstream ext(root_ + "/server.ext");
        ext << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
    }
    RunToEnd({{"/usr/bin/openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
               "-keyout", root_ + "/server.key", "-out", root_ + "/server.csr", "-subj", "/CN=localhost"}},
             ::getuid(), ::getgid(), log);
    RunToEnd({{"/usr/bin/openssl", "x509", "-req", "-in", root_ + "/server.csr", "-CA", root_ + "/root.crt", "-CAkey",
               root_ + "/root.key", "-CAcreateserial", "-out", root_ + "/server.crt", "-days", "3", "-extfile",
               root_ + "/server.ext"}},
             ::getuid(), ::getgid(), log);
    for (const char* name : {"server.key", "server.crt"}) {
        std::string path = root_ + "/" + name;
        // The server must own its key, and PostgreSQL refuses to start with TLS when such a key is
        // readable by group or others.
        Chown(path, uid_, gid_);
        ::chmod(path.c_str(), 0600);
    }
    rootCert_ = root_ + "/root.crt";
    otherRootCert_ = root_ + "/other-root.crt";
}

// initdb makes the data folder itself. Its pg_hba.conf is then truncated and refilled rather than
// replaced, which keeps the owner, and this happens before Start, when the server reads it.
void PgServer::InitCluster() {
    RunToEnd({{Bin("initdb"), "-D", data_, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync",
               "--no-instructions"}},
             uid_, gid_, log_);
    std::ofstream hba(data_ + "/pg_hba.conf", std::ios::trunc);
    hba << kHba;
}

// Call it only when no server runs, since postmaster_ is overwritten. Settings go on the command
// line, where they override the configuration files, also those copied from a primary, and are the
// same at every restart. An empty listen_addresses means no TCP at all. wal_keep_size holds WAL
// back for a standby, which follows without a replication slot.
void PgServer::Start() {
    Argv argv{{Bin("postgres"),
               "-D",
               data_,
               "-p",
               std::to_string(port_),
               "-k",
               socketDir_,
               "-c",
               std::string("listen_addresses=") + (options_.tcp ? "127.0.0.1" : ""),
               "-c",
               "fsync=off",
               "-c",
               "full_page_writes=off",
               "-c",
               "shared_buffers=16MB",
               "-c",
               "max_connections=" + std::to_string(options_.maxConnections),
               "-c",
               "max_wal_senders=4",
               "-c",
               "wal_keep_size=64MB",
               "-c",
               "ssl=" + std::string(options_.tcp ? "on" : "off"),
               "-c",
               "ssl_cert_file=" + root_ + "/server.crt",
               "-c",
               "ssl_key_file=" + root_ + "/server.key",
               "-c",
               "password_encryption=scram-sha-256"}};
    postmaster_ = Spawn(std::move(argv), uid_, gid_, log_, true);
    StartWatchdog();
    // A standby stays in recovery, so waiting for it to be writable would only run into the time
    // limit.
    WaitReady(!standby_);
}

void PgServer::StartWatchdog() {
    watchdog_.Watch(postmaster_, root_);
}

void PgServer::StopWatchdog() {
    watchdog_.Stop();
}

// A host that begins with a slash is taken by libpq as the socket's folder. The timeout bounds the
// wait for a frozen server, whose socket still accepts but never answers.
std::string PgServer::ConnInfo(const std::string& db) const {
    return "host=" + socketDir_ + " port=" + std::to_string(port_) + " dbname=" + db +
           " user=postgres connect_timeout=5";
}

// Polls every 20 ms for up to 60 s. Looking for an ended process first turns a failed start into
// an immediate error with the log's end.
void PgServer::WaitReady(bool writable) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(postmaster_, &status, WNOHANG) == postmaster_) {
            // The pid has been reaped and may be reused, so Abandon must not signal it.
            postmaster_ = -1;
            throw std::runtime_error("the test server ended at start:\n" + Tail(log_));
        }
        if (PQping(ConnInfo("postgres").c_str()) == PQPING_OK) {
            // A standby under promotion answers pings while still in recovery, so a ping alone
            // does not prove that it can write.
            if (!writable || One("SELECT pg_is_in_recovery()") == "f") {
                return;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("the test server did not get ready in time:\n" + Tail(log_));
}

void PgServer::Stop() {
    if (postmaster_ <= 0) {
        return;
    }
    // A stopped process would leave SIGINT pending and never act on it, so frozen ones must run
    // again first.
    Thaw();
    ::kill(postmaster_, SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    int status = 0;
    // Zero means still running; the pid or an error ends the loop. After 30 s the process group
    // gets SIGKILL, and a blocking wait reaps the postmaster.
    while (::waitpid(postmaster_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-postmaster_, SIGKILL);
            ::waitpid(postmaster_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    postmaster_ = -1;
    StopWatchdog();
}

// The postmaster and its children (each backend is a process group of its own).
std::vector<pid_t> PgServer::Processes() const {
    std::vector<pid_t> pids{postmaster_};
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process may end between the listing and this read; the line then stays empty and the
        // entry is skipped below.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the command may hold blanks and parentheses.
        size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // From "4711 (postgres) S 4700 ..." this leaves " S 4700 ...", giving state S and parent
        // 4700.
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == postmaster_) {
            pids.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return pids;
}

void PgServer::Freeze() {
    frozen_ = Processes();
    for (pid_t pid : frozen_) {
        ::kill(pid, SIGSTOP);
    }
}

void PgServer::Kill() {
    // Without a server postmaster_ is -1, which kill would take as every process it may signal.
    if (postmaster_ <= 0) {
        return;
    }
    // Collected before the first signal: once the postmaster is dead its children get another
    // parent and could not be found by it. SIGKILL also ends frozen processes, so no Thaw is
    // needed.
    const std::vector<pid_t> pids = Processes();
    for (pid_t pid : pids) {
        ::kill(pid, SIGKILL);
    }
    frozen_.clear();
    ::waitpid(postmaster_, nullptr, 0);
    postmaster_ = -1;
    StopWatchdog();
}

void PgServer::Thaw() {
    for (pid_t pid : frozen_) {
        ::kill(pid, SIGCONT);
    }
    frozen_.clear();
}

std::unique_ptr<PgServer> PgServer::MakeStandby() {
    // The constructor is private, out of reach for make_unique.
    return std::unique_ptr<PgServer>(new PgServer(StandbyTag{}, *this));
}

void PgServer::Promote() {
    Exec("SELECT pg_promote(true, 60)");
    // Cleared so that a later Start waits until the server takes writes again.
    standby_ = false;
    WaitReady(true);
}

std::string PgServer::SocketUri(const std::string& db, const std::string& user) const {
    // The socket folder has no characters a URI must escape (a temporary folder name).
    return "postgresql:///" + db + "?host=" + socketDir_ + "&port=" + std::to_string(port_) + "&user=" + user;
}

std::string PgServer::TcpUri(const std::string& db, const std::string& user, const std::string& extra,
                             const std::string& host) const {
    return "postgresql://" + user + "@" + host + ":" + std::to_string(port_) + "/" + db +
           (extra.empty() ? "" : "?" + extra);
}

void PgServer::Exec(const std::string& sql, const std::string& db) const {
    PgClient(ConnInfo(db)).Exec(sql);
}

std::vector<std::vector<std::string>> PgServer::Rows(const std::string& sql, const std::string& db) const {
    return PgClient(ConnInfo(db)).Rows(sql);
}

std::string PgServer::One(const std::string& sql, const std::string& db) const {
    return PgClient(ConnInfo(db)).One(sql);
}

// The counter rises before use, so the prefix shop gives shop_1 first. template0 is the template
// that allows an encoding and locale of one's own choice.
std::string PgServer::CreateDatabase(const std::string& prefix) {
    std::string name = prefix + "_" + std::to_string(++databases_);
    Exec("CREATE DATABASE \"" + name + "\" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    // Since PostgreSQL 15 ordinary roles may not create in public by default. The grant holds per
    // database, so it runs in the new one.
    Exec("GRANT ALL ON SCHEMA public TO PUBLIC", name);
    return name;
}

// Roles belong to the whole server, not to a database, so a repeated name returns early; its
// password is then ignored and the first one stays.
void PgServer::CreateRole(const std::string& name, const std::string& password) {
    for (const std::string& r : roles_) {
        if (r == name) {
            return;
        }
    }
    std::string sql = "CREATE ROLE \"" + name + "\" LOGIN";
    if (!password.empty()) {
        sql += " PASSWORD " + Quote(password) + " IN ROLE needs_password";
    }
    Exec(sql);
    // Noted only after the server accepted it, so a failed creation can be tried again.
    roles_.push_back(name);
}

std::string PgServer::LogTail() const {
    return Tail(log_);
}

// libpq hands back a connection object even on failure. Its message is copied before PQfinish
// frees it, and it is freed here because the destructor does not run after a throw.
PgClient::PgClient(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string message = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw std::runtime_error("cannot connect (" + conninfo + "): " + message);
    }
}

PgClient::~PgClient() {
    PQfinish(conn_);
}

// The caller owns the result and must PQclear it. Values are passed as pointers into params, with
// types left to the server to infer; this protocol takes one statement per call.
PGresult* PgClient::Run(const std::string& sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const std::string& p : params) {
        values.push_back(p.c_str());
    }
    PGresult* r =
        PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    // A null result reads as a fatal error here, so it takes the error path, where the message
    // comes from the connection instead.
    ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        PQclear(r);
        throw std::runtime_error(message + " in: " + sql);
    }
    return r;
}

void PgClient::Exec(const std::string& sql, const std::vector<std::string>& params) {
    if (params.empty()) {
        // Several statements at once (a schema) go through the simple protocol.
        PGresult* r = PQexec(conn_, sql.c_str());
        // Only the last statement's result is returned; a failing statement ends the batch, so its
        // error is the one seen here.
        ExecStatusType status = PQresultStatus(r);
        std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw std::runtime_error(message + " in: " + sql);
        }
        return;
    }
    PQclear(Run(sql, params));
}

std::vector<std::vector<std::string>> PgClient::Rows(const std::string& sql, const std::vector<std::string>& params) {
    PGresult* r = Run(sql, params);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        for (int f = 0; f < PQnfields(r); ++f) {
            row.push_back(PQgetisnull(r, i, f) ? "<null>" : PQgetvalue(r, i, f));
        }
        rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
}

// Gives the first column of the first row and ignores the rest. No row at all throws, while a NULL
// comes back as "<null>".
std::string PgClient::One(const std::string& sql, const std::vector<std::string>& params) {
    auto rows = Rows(sql, params);
    if (rows.empty() || rows[0].empty()) {
        throw std::runtime_error("no value from: " + sql);
    }
    return rows[0][0];
}

} // namespace arsenal::test
