/*
 * Runs a pgbouncer process in front of a test's PostgreSQL server. The constructor writes its
 * configuration into a new temporary folder, starts it and returns only once it answers; the
 * folder also holds its log and its Unix socket. Stop ends the process and removes the folder,
 * both from the destructor and when the start fails.
 */
#include "PgBouncer.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace arsenal::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

PgBouncer::PgBouncer(const PgServer& server, Options options) {
    uid_t uid = 0;
    gid_t gid = 0;
    ServerUser(uid, gid);
    std::string pattern = (fs::temp_directory_path() / "arsenal-pgbouncer-XXXXXX").string();
    // Fills in the X's in place, so pattern then holds the folder's real name.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    log_ = root_ + "/pgbouncer.log";
    port_ = FreePort();
    {
        // The inner block closes both files, and so flushes them, before pgbouncer reads them.
        std::ofstream users(root_ + "/users.txt");
        for (const std::string& user : options.users) {
            users << '"' << user << "\" \"\"\n";
        }
        std::ofstream ini(root_ + "/pgbouncer.ini");
        // The star entry passes any database name on to the server. A queryWaitSeconds of 0 is
        // written as 120.
        ini << "[databases]\n"
            << "* = host=" << server.SocketDir() << " port=" << server.Port() << "\n"
            << "[pgbouncer]\n"
            << "listen_addr = 127.0.0.1\n"
            << "listen_port = " << port_ << "\n"
            << "unix_socket_dir = " << root_ << "\n"
            << "auth_type = trust\n"
            << "auth_file = " << root_ << "/users.txt\n"
            << "pool_mode = "
            << (options.mode == Mode::PerClient     ? "session"
                : options.mode == Mode::Transaction ? "transaction"
                                                    : "statement")
            << "\n"
            << "default_pool_size = " << options.poolSize << "\n"
            << "max_client_conn = 200\n"
            << "query_wait_timeout = " << (options.queryWaitSeconds ? options.queryWaitSeconds : 120) << "\n"
            << "ignore_startup_parameters = extra_float_digits" << (options.dropOptions ? ", options" : "") << "\n";
    }
    // The empty name is the folder itself: mkdtemp opens it to its owner alone, and pgbouncer must
    // create its socket there.
    for (const char* name : {"", "/users.txt", "/pgbouncer.ini"}) {
        Chown(root_ + name, uid, gid);
    }
    try {
        pid_ = Spawn({{ARSENAL_PGBOUNCER, root_ + "/pgbouncer.ini"}}, uid, gid, log_, true);
        watchdog_.Watch(pid_, root_);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (PQping(ConnInfo("postgres", "postgres").c_str()) != PQPING_OK) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The process has been reaped here, so its number is forgotten lest Stop signal
                // another process that got it.
                pid_ = -1;
                throw std::runtime_error("pgbouncer ended at start:\n" + LogTail());
            }
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("pgbouncer did not get ready in time:\n" + LogTail());
            }
            std::this_thread::sleep_for(20ms);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the clean-up is done here; the
        // message already holds the log's tail, read before the folder goes.
        Stop();
        throw;
    }
}

PgBouncer::~PgBouncer() {
    Stop();
}

void PgBouncer::Stop() noexcept {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    watchdog_.Stop();
    std::error_code ec;
    // The error code keeps a failed removal from throwing, which would end the program in a
    // noexcept function.
    fs::remove_all(root_, ec);
}

std::string PgBouncer::SocketUri(const std::string& db, const std::string& user) const {
    // With no host before the path, the host parameter gives the socket's folder. Names go in
    // unescaped, so they must hold no character special to a URI.
    return "postgresql:///" + db + "?host=" + root_ + "&port=" + std::to_string(port_) + "&user=" + user;
}

std::string PgBouncer::TcpUri(const std::string& db, const std::string& user) const {
    return "postgresql://" + user + "@127.0.0.1:" + std::to_string(port_) + "/" + db;
}

std::string PgBouncer::ConnInfo(const std::string& db, const std::string& user) const {
    // The timeout bounds each ping of the constructor's loop, so that its deadline is looked at
    // again.
    return "host=" + root_ + " port=" + std::to_string(port_) + " dbname=" + db + " user=" + user +
           " connect_timeout=5";
}

} // namespace arsenal::test
