#include "CuttingProxy.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace arsenal::test {

namespace {

// The startup packets that ask for encryption first; the server answers each with one byte.
constexpr std::uint32_t kSslRequest = 80877103;
constexpr std::uint32_t kGssRequest = 80877104;

std::uint32_t BigEndian(const std::string& s, size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(s[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(s[at + 3]));
}

// The zero-ended string of `body` from `at`, and `at` moved past it.
std::string CString(const std::string& body, size_t& at) {
    const size_t end = body.find('\0', at);
    std::string s = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? body.size() : end + 1;
    return s;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

sockaddr_un Address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        throw std::runtime_error("socket path too long: " + path);
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

} // namespace

struct CuttingProxy::Pair {
    int client = -1;
    int server = -1;
    std::string fromClient, fromServer;
    bool started = false;     // the client's startup packet has passed
    bool encryptByte = false; // the server's one-byte answer to an encryption request is due
    std::map<std::string, std::string> prepared;
    // The extended-protocol messages since the last Sync, not passed on yet.
    std::string group;
    std::string groupSql;
    bool groupExecutes = false;
    // After a statement cut AnswerLost or After: until the server is ready again.
    enum { Pass, DropAnswer, PassAnswer } answer = Pass;
};

CuttingProxy::CuttingProxy(const std::string& serverSocketDir, int port)
    : serverSocket_(serverSocketDir + "/.s.PGSQL." + std::to_string(port)), port_(port) {
    std::string pattern = (std::filesystem::temp_directory_path() / "arsenal-proxy-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
    const sockaddr_un addr = Address(dir_ + "/.s.PGSQL." + std::to_string(port_));
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 64) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("the proxy cannot listen: ") + std::strerror(errno));
    }
    thread_ = std::thread([this] { Serve(); });
}

CuttingProxy::~CuttingProxy() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    const char c = 0;
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
    for (auto& p : pairs_) {
        Close(*p);
    }
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string CuttingProxy::Uri(const std::string& db, const std::string& user) const {
    return "postgresql:///" + db + "?host=" + dir_ + "&port=" + std::to_string(port_) + "&user=" + user;
}

void CuttingProxy::CutAt(const std::string& text, Cut when, int nth) {
    std::lock_guard<std::mutex> lock(mutex_);
    cutText_ = text;
    cutWhen_ = when;
    cutLeft_ = nth;
    cut_ = false;
}

bool CuttingProxy::HasCut() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cut_;
}

void CuttingProxy::SetRefusing(bool refusing) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        refusing_ = refusing;
    }
    const char c = 0;
    (void)!::write(wake_[1], &c, 1);
    // The thread closes the connections standing; wait until it has.
    for (int i = 0; refusing && i < 1000; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bool open = false;
            for (auto& p : pairs_) {
                open = open || p->client >= 0;
            }
            if (!open) {
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<std::string> CuttingProxy::TakeStatements() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(statements_);
    return taken;
}

void CuttingProxy::Close(Pair& p) {
    if (p.client >= 0) {
        ::close(p.client);
        p.client = -1;
    }
    if (p.server >= 0) {
        ::close(p.server);
        p.server = -1;
    }
}

void CuttingProxy::Accept() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    if (refusing_) {
        ::close(client);
        return;
    }
    const sockaddr_un addr = Address(serverSocket_);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // The server itself is out of reach: the program sees the connection closed.
        if (server >= 0) {
            ::close(server);
        }
        ::close(client);
        return;
    }
    auto p = std::make_unique<Pair>();
    p->client = client;
    p->server = server;
    pairs_.push_back(std::move(p));
}

void CuttingProxy::Serve() {
    for (;;) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                return;
            }
            if (refusing_) {
                for (auto& p : pairs_) {
                    Close(*p);
                }
            }
            pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [](const auto& p) { return p->client < 0; }),
                         pairs_.end());
            for (auto& p : pairs_) {
                fds.push_back({p->client, POLLIN, 0});
                fds.push_back({p->server, POLLIN, 0});
            }
        }
        if (::poll(fds.data(), fds.size(), 1000) <= 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (fds[0].revents) {
            char buf[64];
            (void)!::read(wake_[0], buf, sizeof buf);
        }
        if (fds[1].revents & POLLIN) {
            Accept();
        }
        for (size_t i = 2; i + 1 < fds.size(); i += 2) {
            Pair* p = nullptr;
            for (auto& candidate : pairs_) {
                if (candidate->client == fds[i].fd) {
                    p = candidate.get();
                }
            }
            if (!p) {
                continue;
            }
            const bool keep = (!fds[i].revents || FromClient(*p)) && (!fds[i + 1].revents || FromServer(*p));
            if (!keep) {
                Close(*p);
            }
        }
    }
}

bool CuttingProxy::FromClient(Pair& p) {
    char buf[65536];
    const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
    if (n <= 0) {
        return false;
    }
    p.fromClient.append(buf, static_cast<size_t>(n));
    return HandleClientMessages(p);
}

bool CuttingProxy::HandleClientMessages(Pair& p) {
    for (;;) {
        std::string& in = p.fromClient;
        if (!p.started) {
            if (in.size() < 8 || in.size() < BigEndian(in, 0)) {
                return true;
            }
            const std::uint32_t length = BigEndian(in, 0);
            const std::uint32_t code = BigEndian(in, 4);
            const std::string packet = in.substr(0, length);
            in.erase(0, length);
            p.encryptByte = code == kSslRequest || code == kGssRequest;
            p.started = !p.encryptByte;
            if (!SendAll(p.server, packet)) {
                return false;
            }
            continue;
        }
        if (in.size() < 5 || in.size() < 1 + BigEndian(in, 1)) {
            return true;
        }
        const size_t length = 1 + BigEndian(in, 1);
        const char type = in[0];
        const std::string message = in.substr(0, length);
        const std::string body = message.substr(5);
        in.erase(0, length);
        size_t at = 0;
        switch (type) {
        case 'Q':
            p.group = message;
            p.groupSql = CString(body, at);
            p.groupExecutes = true;
            break;
        case 'P': {
            const std::string name = CString(body, at);
            p.groupSql = CString(body, at);
            p.prepared[name] = p.groupSql;
            p.group += message;
            continue;
        }
        case 'B': {
            CString(body, at); // the portal
            const std::string statement = CString(body, at);
            // An exchange of several statements goes by its last one's text.
            if (p.groupSql.empty() || !statement.empty()) {
                p.groupSql = p.prepared[statement];
            }
            p.group += message;
            continue;
        }
        case 'E':
            p.groupExecutes = true;
            p.group += message;
            continue;
        case 'D':
        case 'C':
            p.group += message;
            continue;
        case 'S':
            p.group += message;
            break;
        default:
            // Flush, Terminate, COPY data, a password: passed on as they come.
            p.group += message;
            if (!SendAll(p.server, p.group)) {
                return false;
            }
            p.group.clear();
            p.groupSql.clear();
            p.groupExecutes = false;
            continue;
        }
        // A whole statement: cut here, or pass it on.
        const std::string group = std::move(p.group);
        const std::string sql = std::move(p.groupSql);
        const bool executes = p.groupExecutes;
        p.group.clear();
        p.groupSql.clear();
        p.groupExecutes = false;
        bool cutting = false;
        if (executes) {
            statements_.push_back(sql);
            if (cutLeft_ > 0 && sql.find(cutText_) != std::string::npos && --cutLeft_ == 0) {
                cut_ = true;
                cutting = true;
            }
        }
        if (cutting && cutWhen_ == Cut::Before) {
            return false;
        }
        if (!SendAll(p.server, group)) {
            return false;
        }
        if (cutting) {
            p.answer = cutWhen_ == Cut::AnswerLost ? Pair::DropAnswer : Pair::PassAnswer;
        }
    }
}

bool CuttingProxy::FromServer(Pair& p) {
    char buf[65536];
    const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
    if (n <= 0) {
        return false;
    }
    std::string& in = p.fromServer;
    in.append(buf, static_cast<size_t>(n));
    for (;;) {
        if (p.encryptByte) {
            if (in.empty()) {
                return true;
            }
            // Refused or accepted: the proxy only passes plain connections on, so 'N' is what comes.
            const std::string answer = in.substr(0, 1);
            in.erase(0, 1);
            p.encryptByte = false;
            if (!SendAll(p.client, answer)) {
                return false;
            }
            continue;
        }
        if (in.size() < 5 || in.size() < 1 + BigEndian(in, 1)) {
            return true;
        }
        const size_t length = 1 + BigEndian(in, 1);
        const std::string message = in.substr(0, length);
        in.erase(0, length);
        const bool ready = message[0] == 'Z';
        if (p.answer != Pair::DropAnswer && !SendAll(p.client, message)) {
            return false;
        }
        if (ready && p.answer != Pair::Pass) {
            return false;
        }
    }
}

} // namespace arsenal::test
