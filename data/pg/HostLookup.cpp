/*
 * Resolves a host name without blocking the caller: a detached thread runs getaddrinfo while the
 * caller waits on a pipe through the program's wait point. Both hold the same Lookup, so a caller
 * that gives up leaves the thread valid memory and an open pipe. The addresses found are then put
 * into the target as hostaddr, which spares libpq a lookup of its own.
 */
#include "data/pg/HostLookup.h"

#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <thread>
#include <unistd.h>

namespace arsenal::data::pg {

namespace {

// What the waiter and the thread share; whichever lets go last closes the pipe.
struct Lookup {
    Lookup() {
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
            fds[0] = fds[1] = -1;
        }
    }
    ~Lookup() {
        for (int fd : fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    int fds[2];
    std::string host;
    // Belongs to the thread until `done` is set; the waiter may read it only after that.
    std::vector<std::string> addresses;
    std::atomic<bool> done{false};
};

void Run(const std::shared_ptr<Lookup>& job) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(job->host.c_str(), nullptr, &hints, &found) == 0) {
        for (const addrinfo* a = found; a; a = a->ai_next) {
            char text[INET6_ADDRSTRLEN] = {};
            const void* address =
                a->ai_family == AF_INET6
                    ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr)
                    : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
            if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) &&
                ::inet_ntop(a->ai_family, address, text, sizeof text)) {
                job->addresses.emplace_back(text);
            }
        }
        ::freeaddrinfo(found);
    }
    // Release pairs with the waiter's acquire, making the addresses visible to it. The flag goes
    // before the byte, so a waiter woken by the pipe finds it set. A failed lookup gets here too,
    // with no addresses.
    job->done.store(true, std::memory_order_release);
    const char byte = 1;
    (void)!::write(job->fds[1], &byte, 1);
}

bool IsAddress(const std::string& host) {
    in_addr v4{};
    in6_addr v6{};
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

} // namespace

// A leading '/' or '@' marks a Unix socket, which has no name to resolve.
bool NeedsLookup(const Target& target) {
    const std::string& host = target.host;
    return target.hostaddr.empty() && !host.empty() && host[0] != '/' && host[0] != '@' && !IsAddress(host);
}

LookedUp LookUpHost(const std::string& host, WaitClock::time_point deadline, const std::string& server) {
    auto job = std::make_shared<Lookup>();
    if (job->fds[0] < 0) {
        throw std::bad_alloc();
    }
    job->host = host;
    // The name service may take longer than the wait: the thread finishes on its own.
    std::thread([job] { Run(job); }).detach();
    SocketWait wait;
    wait.fd = job->fds[0];
    wait.deadline = deadline;
    wait.what = "Подключение к серверу " + messages::Quoted(server);
    wait.budget = Budget::Connect;
    LookedUp result;
    while (!job->done.load(std::memory_order_acquire)) {
        switch (WaitForSocket(wait)) {
        case WaitEnd::Cancelled:
            throw EDatabaseError("Подключение к серверу " + messages::Quoted(server) + " отменено.",
                                 EDatabaseError::Kind::Connection);
        case WaitEnd::TimedOut:
            // The addresses are left alone here, as the thread may still be adding to them.
            result.end = LookedUp::End::TimedOut;
            return result;
        case WaitEnd::Ready:
            break;
        }
    }
    result.addresses = job->addresses;
    result.end = result.addresses.empty() ? LookedUp::End::NotFound : LookedUp::End::Found;
    return result;
}

// libpq pairs the host and hostaddr lists by position, so the name is repeated for each address:
// db with two addresses gives the host "db,db". Keeping the name lets the server's certificate be
// checked against it.
Target WithAddresses(const Target& target, const std::vector<std::string>& addresses) {
    Target t = target;
    t.hostaddr = Join(addresses, ",");
    t.host = Join(std::vector<std::string>(addresses.size(), target.host), ",");
    return t;
}

} // namespace arsenal::data::pg
