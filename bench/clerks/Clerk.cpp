/*
 * Plays one clerk against the register and carries its results between processes. RunClerk opens
 * the log and weapon tables, then alternates new log rows with corrections until plan.end, passing
 * each edited row to PostAsAPerson and its verdict to Count. A log row is known by its Date_take,
 * which TakenAt derives from the post's number, so the bench can find it on the server later. Save
 * and Load move the Outcome through a text file and must agree on its order.
 */
#include "Clerk.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/ValueFormat.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <thread>

namespace arsenal::bench {

namespace {

using Kind = EDatabaseError::Kind;

// A person reads the message and presses the button again.
constexpr auto kPause = std::chrono::milliseconds(300);

std::unique_ptr<TADOTable> Open(const std::string& link, const std::string& table) {
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(data::BuildConnectionString(link));
    t->SetTableName(table);
    t->Open();
    return t;
}

// Days since 1970-01-01 to the civil date.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year. Day
    // 0 of 1970 becomes 719468: era 4, day 135080 of the era, year 369 of it, day 306 of that
    // year, month index 10. That gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    z += 719468;
    // Division truncates toward zero, so a negative z is lowered by 146096 first to round down;
    // doe then stays within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and each run of five takes 153 days. Indexes 10 and 11 are
    // January and February, which belong to the next civil year, hence the 1 added to y below.
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// GivenUp differs from Failed: the last error was Connection or Busy and time ran out, so the
// clerk can't tell whether the row was stored.
enum class Posted { Stored, Conflict, GivenUp, Failed };

// Posts the row being edited until it is stored, as a clerk does after an error: the same typed
// row again, a moment later.
Posted PostAsAPerson(TDataSet& ds, const ClerkPlan& plan, Outcome& o) {
    std::set<std::string> told;
    // Only Connection and Busy errors go round again, with the row left in edit for the next Post.
    // Every other database error cancels the edit and returns, so the caller can start a new
    // action on the same table.
    for (;;) {
        const auto start = Clock::now();
        try {
            ds.Post();
            // Times the successful attempt alone; earlier failed attempts and the pauses between
            // them are left out.
            o.postMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            return Posted::Stored;
        } catch (const EDatabaseError& e) {
            const Kind kind = e.GetKind();
            if (kind == Kind::RowChanged) {
                ds.Cancel();
                return Posted::Conflict;
            }
            if (kind != Kind::Connection && kind != Kind::Busy) {
                if (told.insert(e.what()).second) {
                    std::cerr << "clerk " << plan.clerk << ": " << e.what() << "\n";
                }
                ds.Cancel();
                return Posted::Failed;
            }
        }
        // Checked after a failed attempt, so a row is posted at least once even when plan.last has
        // passed. A retry is counted only when another attempt follows.
        if (Clock::now() > plan.last) {
            ds.Cancel();
            return Posted::GivenUp;
        }
        ++o.retries;
        std::this_thread::sleep_for(kPause);
    }
}

void Count(Posted posted, Outcome& o) {
    switch (posted) {
    case Posted::Stored:
        ++o.posts;
        break;
    case Posted::Conflict:
        ++o.conflicts;
        break;
    case Posted::GivenUp:
        ++o.givenUp;
        break;
    case Posted::Failed:
        ++o.failed;
        break;
    }
}

} // namespace

std::string StorageTime(std::int64_t seconds) {
    // Rounds down for times before 1970, so that rest stays within 0 to 86399. For -1 second, days
    // is -1 and rest is 86399, which is 23:59:59 on 31 December 1969.
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const std::int64_t rest = seconds - days * 86400;
    data::DateTime dt;
    CivilFromDays(days, dt.year, dt.month, dt.day);
    dt.hour = static_cast<int>(rest / 3600);
    dt.minute = static_cast<int>(rest / 60 % 60);
    dt.second = static_cast<int>(rest % 60);
    return data::FormatDateTimeStorage(dt);
}

// Each post number owns one second. Clerks start a fixed span apart, 100000 seconds in main.cpp,
// so a clerk's numbers must stay below that or its rows would take another clerk's times.
std::string TakenAt(const ClerkPlan& plan, long post) {
    return StorageTime(plan.firstTaken + post);
}

Outcome RunClerk(const ClerkPlan& plan) {
    Outcome o;
    // One slot per entry of plan.weapons, in the same order; the bench uses the index to find the
    // weapon again.
    o.updates.assign(plan.weapons.size(), 0);
    std::unique_ptr<TADOTable> log, guns;
    // The tables open before the run's faults; should the server be away, the clerk tries again.
    while (!log || !guns) {
        try {
            log = Open(plan.link, "Kontrol");
            guns = Open(plan.link, "Guns");
            // Only the weapons this clerk corrects, in the order of their keys.
            guns->SetFilterConditions(
                {plan.weapons.size() == 1 ? TFilterCondition::EqualTo("ID_G", data::Value::FromInteger(plan.weapons[0]))
                                          : TFilterCondition::Containing("№_Identifick", kSharedWeapon)});
            guns->SetFiltered(true);
        } catch (const EDatabaseError& e) {
            if (Clock::now() > plan.end) {
                std::cerr << "clerk " << plan.clerk << ": " << e.what() << "\n";
                return o;
            }
            // Both are dropped even if only the second table or its filter failed. Otherwise the
            // loop could end with guns open but not filtered, and row numbers would point at other
            // weapons.
            log.reset();
            guns.reset();
            std::this_thread::sleep_for(kPause);
        }
    }
    // The number rises after an action that threw as well, so no two log rows of this clerk share
    // a Date_take. Even numbers insert and odd ones correct.
    for (long post = 0; Clock::now() < plan.end; ++post) {
        std::this_thread::sleep_for(plan.pace);
        try {
            if (post % 2 == 0) {
                log->Insert();
                log->FieldByName("ID_S")->SetAsString(std::to_string(plan.employee));
                log->FieldByName("ID_G")->SetAsString(std::to_string(plan.weapons[0]));
                log->FieldByName("Date_take")->SetAsString(TakenAt(plan, post));
                // Noted before the post, so a row whose fate stays unknown is still listed here;
                // inserted gets only the confirmed ones.
                o.attempted.push_back(post);
                const Posted posted = PostAsAPerson(*log, plan, o);
                Count(posted, o);
                if (posted == Posted::Stored) {
                    o.inserted.push_back(post);
                }
            } else {
                // The weapon's row, as the clerk finds it: its count read, one more written.
                const size_t row =
                    static_cast<size_t>((post / 2 + plan.clerk) % static_cast<long>(plan.weapons.size()));
                // Record numbers start at 1, row at 0. With four weapons, clerk 1 takes rows 1, 2,
                // 3, 0 on posts 1, 3, 5, 7, so neighbouring clerks begin on different weapons. The
                // filtered table must list the weapons in the order of plan.weapons, or updates
                // would credit the wrong one.
                guns->SetRecNo(static_cast<std::int64_t>(row) + 1);
                const long count = std::atol(guns->FieldByName("Model_guns")->AsString().c_str());
                guns->Edit();
                guns->FieldByName("Model_guns")->SetAsString(std::to_string(count + 1));
                const Posted posted = PostAsAPerson(*guns, plan, o);
                Count(posted, o);
                if (posted == Posted::Stored) {
                    ++o.updates[row];
                }
            }
        } catch (const EDatabaseError&) {
            // A read met the fault (the row to correct, the table's count): as a person, a moment
            // later, from the start of the action.
            log->Cancel();
            // The error may have come from either table, so both edits are dropped before the next
            // action.
            guns->Cancel();
            std::this_thread::sleep_for(kPause);
        }
    }
    return o;
}

// Five counters come first, then three lists and the times, each led by its length.
void Save(const Outcome& o, const std::string& file) {
    std::ofstream out(file);
    out << o.posts << " " << o.conflicts << " " << o.retries << " " << o.givenUp << " " << o.failed << "\n";
    for (const std::vector<long>* list : {&o.inserted, &o.attempted, &o.updates}) {
        out << list->size();
        for (long v : *list) {
            out << " " << v;
        }
        out << "\n";
    }
    out << o.postMs.size();
    for (double ms : o.postMs) {
        out << " " << ms;
    }
    out << "\n";
}

// With no file to read, every extraction fails and leaves its target alone, so the result is an
// Outcome of zeros and empty lists.
Outcome Load(const std::string& file) {
    Outcome o;
    std::ifstream in(file);
    in >> o.posts >> o.conflicts >> o.retries >> o.givenUp >> o.failed;
    for (std::vector<long>* list : {&o.inserted, &o.attempted, &o.updates}) {
        size_t n = 0;
        in >> n;
        list->resize(n);
        for (long& v : *list) {
            in >> v;
        }
    }
    size_t n = 0;
    in >> n;
    o.postMs.resize(n);
    for (double& ms : o.postMs) {
        in >> ms;
    }
    return o;
}

} // namespace arsenal::bench
