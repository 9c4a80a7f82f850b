#pragma once
// A server that only pretends to be PostgreSQL, listening on every address of this machine at a
// free port: an impostor that asks whoever connects for the password in the clear and refuses
// it (keeping what it was sent), or one that accepts connections and never says a word.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arsenal::test {

class FakeServer {
public:
    enum class Behaviour { AsksForThePassword, NeverAnswers };

    explicit FakeServer(Behaviour behaviour);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int Port() const { return port_; }
    // An address of this machine other than the loopback by which the server is reached as from
    // the network (empty when the machine has none, and no name of its own either).
    static std::string OutsideAddress();
    // The passwords it was sent, in order, and how many connections it took.
    std::vector<std::string> Passwords() const;
    int Connections() const { return connections_; }

private:
    void Serve();
    void Talk(int fd);

    Behaviour behaviour_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> passwords_;
    std::vector<int> silent_; // connections kept open without an answer
    std::thread thread_;
    std::vector<std::thread> talks_; // one for each connection
};

} // namespace arsenal::test
