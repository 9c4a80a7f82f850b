#pragma once
// One clerk of the bench, as a process of its own: posts through the dataset layer as a person at
// the windows does, new log rows and corrections of a weapon's row, until the time is up, and
// after an error posts the same typed row again a moment later, until it is stored or the run's
// last moment has passed. What the program told it is kept in an Outcome, the truth the bench
// checks against the server afterwards.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace arsenal::bench {

using Clock = std::chrono::steady_clock;

// The weapon numbers (№_Identifick) of the bench's own Guns rows: a clerk's own, and those every
// clerk corrects in the hot-row case.
inline constexpr const char* kOwnWeapon = "clerks-own-";
inline constexpr const char* kSharedWeapon = "clerks-hot-";

struct ClerkPlan {
    std::string link;
    int clerk = 0;
    std::int64_t employee = 0;         // the ID_S of every log row
    std::vector<std::int64_t> weapons; // the Guns rows this clerk corrects: its own, or the shared ones in order
    std::int64_t firstTaken = 0;       // seconds since 1970 of this clerk's first log row
    Clock::time_point end;             // no new post after this
    Clock::time_point last;            // a post still in doubt is given up after this
    std::chrono::milliseconds pace{0}; // between one action and the next, as a person turns to it
};

struct Outcome {
    long posts = 0;              // stored, as the program said
    long conflicts = 0;          // refused as changed by another clerk
    long retries = 0;            // posted again after an error
    long givenUp = 0;            // still not stored at the run's last moment
    long failed = 0;             // refused for another reason
    std::vector<long> inserted;  // the log rows stored, by their number
    std::vector<long> attempted; // every log row posted at least once
    std::vector<long> updates;   // per weapon of the plan, the corrections stored
    std::vector<double> postMs;  // how long each stored post took
};

Outcome RunClerk(const ClerkPlan& plan);

// The Date_take of a clerk's log row `post`, as the server stores it.
std::string TakenAt(const ClerkPlan& plan, long post);
std::string StorageTime(std::int64_t secondsSince1970);

void Save(const Outcome& o, const std::string& file);
Outcome Load(const std::string& file);

} // namespace arsenal::bench
