#pragma once
// The one place where the program waits for a server: a socket of one of its connections that
// should become readable or writable by a deadline. Without a hook the wait is poll(2) and the
// thread sleeps in it; the windows install a hook that keeps them painting, shows what is waited
// for after a moment and lets the person cancel the wait (ui/db/ServerWait.h).
//
// The waits of one action share its bounds: an action (ServerAction, one per handler of the
// windows) waits at most kActionAnswerBudget in all for answers that do not come and
// kActionConnectBudget in all for connections that are not made, however many statements and
// connections it takes; a server that answers, however slowly, spends none of it (the server's
// own statement time limit bounds each statement). Outside an action each wait is bounded only
// by the deadline it is given.

#include <chrono>
#include <functional>
#include <string>

namespace arsenal::data {

using WaitClock = std::chrono::steady_clock;

inline constexpr std::chrono::seconds kActionAnswerBudget{10};
inline constexpr std::chrono::seconds kActionConnectBudget{5};

enum class Budget { Answer, Connect };

struct SocketWait {
    int fd = -1;
    bool read = true;
    bool write = false;
    WaitClock::time_point deadline;
    // What is waited for, as the person is told: "Ожидание ответа сервера "db:5432"".
    std::string what;
    // Which of the action's budgets the time waited is charged to.
    Budget budget = Budget::Answer;
};

enum class WaitEnd { Ready, TimedOut, Cancelled };

using WaitHook = std::function<WaitEnd(const SocketWait&)>;

// Installs the hook the waits go through (an empty one: poll(2)); returns the previous one.
WaitHook SetWaitHook(WaitHook hook);
// Waits through the hook (poll(2) while another wait is in progress, or without a hook); a wait
// that ends without an answer is charged to the current action's budget.
WaitEnd WaitForSocket(const SocketWait& wait);
// poll(2) on the socket until it is ready or `until` (Ready also for a socket that cannot be
// polled: the caller finds it broken).
WaitEnd PollSocket(const SocketWait& wait, WaitClock::time_point until);
// Whether a wait is in progress: what would use a connection meanwhile must hold back.
bool Waiting();

// One action of the person's: its waits for the server share the budgets. Nested actions belong
// to the outermost one.
class ServerAction {
public:
    ServerAction();
    ~ServerAction();
    ServerAction(const ServerAction&) = delete;
    ServerAction& operator=(const ServerAction&) = delete;

    // Whether an action is running, and how long it has waited for the server so far (answered
    // or not).
    static bool Running();
    static WaitClock::duration Waited();
};

// The deadline of a wait that starts now and may last `bound`, within what is left of the
// current action's budget of that kind.
WaitClock::time_point DeadlineWithin(WaitClock::duration bound, Budget budget);

} // namespace arsenal::data
