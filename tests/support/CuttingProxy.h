#pragma once
// A proxy between the program and a PostgreSQL server that cuts the connection at an exact step:
// it reads the protocol both ways, tells the statements the program runs apart (a simple query,
// or an extended-protocol exchange up to its Sync, known by the text of its last statement, a
// prepared one by the text it was prepared with), and at the statement asked for closes both sides
//   - Before: the statement never reaches the server;
//   - AnswerLost: the server runs it and answers, the answer is dropped;
//   - After: the answer reaches the program, then the connection goes.
// It listens on a Unix socket of its own (no TLS to see through) and can refuse every connection
// for a while, as a server out of reach would. Everything runs on a thread of its own.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace arsenal::test {

class CuttingProxy {
public:
    enum class Cut { Before, AnswerLost, After };

    // Passes connections on to the server's socket `serverSocketDir`/.s.PGSQL.`port`.
    CuttingProxy(const std::string& serverSocketDir, int port);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    // A link's URI to a database through the proxy.
    std::string Uri(const std::string& db, const std::string& user) const;

    // The `nth` statement from now on whose text contains `text` (counted over every connection)
    // is cut as `when` says; one cut at a time, replacing any that is armed.
    void CutAt(const std::string& text, Cut when, int nth = 1);
    // Whether the armed cut has happened.
    bool HasCut();
    // While refusing, every connection is closed at once and new ones as they come.
    void SetRefusing(bool refusing);
    // The texts of the statements run since the last call, in order.
    std::vector<std::string> TakeStatements();

private:
    struct Pair;
    void Serve();
    void Accept();
    // Reads what one side sent; false when the pair is to be closed.
    bool FromClient(Pair& p);
    bool FromServer(Pair& p);
    // The messages of the client's buffer that are complete, handled in order.
    bool HandleClientMessages(Pair& p);
    void Close(Pair& p);

    std::string dir_;
    std::string serverSocket_;
    int port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    bool stopping_ = false;
    bool refusing_ = false;
    std::string cutText_;
    Cut cutWhen_ = Cut::Before;
    int cutLeft_ = 0; // statements to go before the cut; 0 when none is armed
    bool cut_ = false;
    std::vector<std::string> statements_;
    std::vector<std::unique_ptr<Pair>> pairs_;
};

} // namespace arsenal::test
