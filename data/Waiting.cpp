/*
 * Waits for sockets and charges the time to the outermost action. WaitForSocket goes through the
 * hook or poll(2), then adds the time to the sums DeadlineWithin subtracts from the budgets, so a
 * deadline should be worked out just before its wait. The hook, the flag and the sums are shared
 * by the whole process without a lock, which ties them to one thread.
 */
#include "data/Waiting.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace arsenal::data {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

WaitHook& Hook() {
    static WaitHook hook;
    return hook;
}

bool waiting = false;

// The outermost action's waits so far: in all, and those that ended without an answer, by budget.
struct ActionWaits {
    int depth = 0;
    WaitClock::duration waited{};
    WaitClock::duration answer{};
    WaitClock::duration connect{};
};

ActionWaits& Action() {
    static ActionWaits action;
    return action;
}

} // namespace

WaitEnd PollSocket(const SocketWait& wait, WaitClock::time_point until) {
    for (;;) {
        const auto left = duration_cast<milliseconds>(until - WaitClock::now()).count();
        // The count is cut to whole milliseconds, so less than one left already ends the wait,
        // without a poll.
        if (left <= 0) {
            return WaitEnd::TimedOut;
        }
        short events = 0;
        events |= wait.read ? POLLIN : 0;
        events |= wait.write ? POLLOUT : 0;
        pollfd fd{wait.fd, events, 0};
        // The cap keeps the count within poll's int; a longer wait goes round the loop again.
        const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000 * 1000)));
        if (ready > 0) {
            return WaitEnd::Ready;
        }
        if (ready < 0 && errno != EINTR) {
            // A socket that cannot be polled is a broken connection: the caller finds that out.
            return WaitEnd::Ready;
        }
    }
}

WaitHook SetWaitHook(WaitHook hook) {
    WaitHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

bool Waiting() {
    return waiting;
}

WaitEnd WaitForSocket(const SocketWait& wait) {
    const WaitClock::time_point start = WaitClock::now();
    WaitEnd end;
    if (Hook() && !waiting) {
        struct Flag {
            // Cleared by the destructor, so a hook that throws does not leave the flag set.
            Flag() { waiting = true; }
            ~Flag() { waiting = false; }
        } flag;
        end = Hook()(wait);
    } else {
        end = PollSocket(wait, wait.deadline);
    }
    ActionWaits& action = Action();
    if (action.depth > 0) {
        const WaitClock::duration waited = WaitClock::now() - start;
        action.waited += waited;
        if (end != WaitEnd::Ready) {
            (wait.budget == Budget::Connect ? action.connect : action.answer) += waited;
        }
    }
    return end;
}

ServerAction::ServerAction() {
    ActionWaits& action = Action();
    // Only the outermost action clears the sums; a nested one goes on spending the same budgets.
    if (action.depth++ == 0) {
        action.waited = {};
        action.answer = {};
        action.connect = {};
    }
}

ServerAction::~ServerAction() {
    --Action().depth;
}

bool ServerAction::Running() {
    return Action().depth > 0;
}

WaitClock::duration ServerAction::Waited() {
    return Action().waited;
}

WaitClock::time_point DeadlineWithin(WaitClock::duration bound, Budget budget) {
    const WaitClock::time_point now = WaitClock::now();
    const ActionWaits& action = Action();
    if (action.depth == 0) {
        return now + bound;
    }
    // With 7 of the 10 answer seconds spent, a bound of 5 gives 3. A spent budget gives a deadline
    // of now, never an earlier one.
    const WaitClock::duration left =
        budget == Budget::Connect ? kActionConnectBudget - action.connect : kActionAnswerBudget - action.answer;
    return now + std::max(WaitClock::duration::zero(), std::min(bound, left));
}

} // namespace arsenal::data
