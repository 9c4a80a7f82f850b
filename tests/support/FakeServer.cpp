/*
 * One thread accepts connections and hands each to a thread of its own, which either parks the
 * socket unanswered or plays the opening of the PostgreSQL protocol up to a refused password.
 * Reads and accepts wait on the stop pipe as well as on their socket. The destructor writes one
 * byte to that pipe and nobody reads it, so the pipe stays readable and wakes every waiting
 * thread. Passwords and parked sockets are shared between the threads under the mutex.
 */
#include "FakeServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace arsenal::test {

namespace {

// Both codes stand where an ordinary startup packet carries its protocol version, which is how
// Talk tells them apart.
constexpr int kSslRequest = 80877103;
constexpr int kGssRequest = 80877104;

// Reads `size` bytes unless the peer goes or `stop` becomes readable first.
bool ReadExactly(int fd, int stop, void* buffer, size_t size) {
    char* p = static_cast<char*>(buffer);
    // A stream may deliver a message in pieces, so it reads on until all is there; a size of zero
    // succeeds at once.
    while (size > 0) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
        // A stop wins over bytes already waiting, and a poll that fails, even by a signal, ends
        // the read too.
        if (::poll(fds, 2, -1) <= 0 || fds[1].revents) {
            return false;
        }
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Gives up silently when the peer is gone; Talk notices at its next read.
void WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

std::string Int32(int value) {
    const uint32_t v = htonl(static_cast<uint32_t>(value));
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// The length counts its own four bytes but not the type byte: a body of 4 bytes gives a length of
// 8 and 9 bytes on the wire.
std::string Message(char type, const std::string& body) {
    return std::string(1, type) + Int32(static_cast<int>(body.size()) + 4) + body;
}

int ReadInt32(const char* p) {
    uint32_t v = 0;
    // Copied rather than cast, because the number may lie unaligned, as it does at head + 1.
    std::memcpy(&v, p, 4);
    return static_cast<int>(ntohl(v));
}

} // namespace

FakeServer::FakeServer(Behaviour behaviour) : behaviour_(behaviour) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The zeroed port asks the kernel for a free one, which getsockname then writes back into
    // addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(stop_, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("the fake server cannot listen: ") + std::strerror(errno));
    }
    port_ = ntohs(addr.sin_port);
    // Started last, since Serve needs the listener and the pipe in place.
    thread_ = std::thread([this] { Serve(); });
}

FakeServer::~FakeServer() {
    WriteAll(stop_[1], "x");
    // The accepting thread goes first, as it alone adds to talks_; once the talks are joined too,
    // silent_ can be read without the lock and no thread still polls the descriptors closed below.
    thread_.join();
    for (std::thread& t : talks_) {
        t.join();
    }
    for (int fd : silent_) {
        ::close(fd);
    }
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
}

std::string FakeServer::OutsideAddress() {
    std::string found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) {
                continue;
            }
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if ((ntohl(in->sin_addr.s_addr) >> 24) != 127) {
                char text[INET_ADDRSTRLEN] = {};
                ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
                found = text;
            }
        }
        ::freeifaddrs(list);
    }
    if (found.empty()) {
        // The machine's own name reaches it too, and is no loopback address by its look.
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) == 0 && std::strcmp(name, "localhost") != 0) {
            found = name;
        }
    }
    return found;
}

std::vector<std::string> FakeServer::Passwords() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return passwords_;
}

void FakeServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // An interrupted poll leaves revents at zero, so the loop simply waits again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                ++connections_;
                talks_.emplace_back([this, fd] { Talk(fd); });
            }
        }
    }
}

void FakeServer::Talk(int fd) {
    if (behaviour_ == Behaviour::NeverAnswers) {
        // The thread ends here but the socket stays open, so the client goes on waiting; the
        // destructor closes it.
        std::lock_guard<std::mutex> lock(mutex_);
        silent_.push_back(fd);
        return;
    }
    // The startup packet, after refusing encryption as often as it is asked for.
    std::string startup;
    for (;;) {
        char head[8];
        if (!ReadExactly(fd, stop_[0], head, 8)) {
            ::close(fd);
            return;
        }
        const int length = ReadInt32(head);
        const int code = ReadInt32(head + 4);
        // A bare request is 8 bytes, its length and its code. The answer N declines encryption,
        // and the client may go on in the clear over the same connection.
        if (length == 8 && (code == kSslRequest || code == kGssRequest)) {
            WriteAll(fd, "N");
            continue;
        }
        // The 8 bytes already read count in the length: a packet of 50 leaves 42. They are read
        // only to bring the stream to the next message; the maximum keeps a length below 8 from
        // becoming a huge size.
        startup.resize(static_cast<size_t>(std::max(length - 8, 0)));
        if (!ReadExactly(fd, stop_[0], startup.data(), startup.size())) {
            ::close(fd);
            return;
        }
        break;
    }
    // AuthenticationCleartextPassword, then whatever comes back as the password.
    WriteAll(fd, Message('R', Int32(3)));
    char head[5];
    if (ReadExactly(fd, stop_[0], head, 5) && head[0] == 'p') {
        std::string password(static_cast<size_t>(std::max(ReadInt32(head + 1) - 4, 0)), '\0');
        if (ReadExactly(fd, stop_[0], password.data(), password.size())) {
            // Drops the terminating zero: a password of 3 letters comes with length 8, so 4 bytes
            // are read and 3 kept.
            password.resize(std::strlen(password.c_str()));
            std::lock_guard<std::mutex> lock(mutex_);
            // Stored before the refusal is sent, so a client that has seen the refusal finds its
            // password in Passwords.
            passwords_.push_back(password);
        }
        // Each field is a code letter, its text and a zero, and one more zero ends the list. The
        // zeros are added as characters because a string literal would be cut at them.
        const std::string fields = std::string("SFATAL") + '\0' + "VFATAL" + '\0' + "C28P01" + '\0' +
                                   "Mpassword authentication failed" + '\0' + '\0';
        WriteAll(fd, Message('E', fields));
    }
    ::close(fd);
}

} // namespace arsenal::test
