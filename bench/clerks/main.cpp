// clerks [--hot] [--pace MS] LINKFILE N SECONDS
// clerks [--hot] [--pace MS] --fault kill|stop|promote N SECONDS
// clerks [--hot] [--pace MS] --pooler client|transaction N SECONDS
// clerks [--hot] [--pace MS] --own N SECONDS
//
// N clerks, each a process of its own, post through the dataset layer at once for SECONDS, as
// people at the windows do: new Kontrol rows, and corrections of a weapon's row whose Model_guns
// each clerk reads as a count and writes one higher. By default every clerk has a weapon of its
// own, as in a firm; with --hot all of them correct the same four (refused when another clerk
// changed the row first: a conflict, after which the clerk reads it again). A clerk whose post
// failed posts the same typed row again a moment later, until it is stored. Without --pace the
// clerks post one action after another as fast as the program lets them (the machine's cores,
// not the program, then bound the times once there are more clerks than cores); --pace MS has each
// wait MS milliseconds before its next action.
//
// Afterwards every post a clerk was told was stored is checked against the server: each new row
// there exactly once (and no row of the run stored twice, told or not), and each weapon's count
// equal to the corrections stored on it. The last line:
//   clerks=N posts=… conflicts=… lost=… twice=… p99_post_ms=…
//
// With a LINKFILE, run it on a scratch register (mkdemo --server): it adds rows, weapons of its
// own (№_Identifick clerks-…) and rewrites their Model_guns. The other forms start servers of
// their own as the tests do (PostgreSQL 15 in a temporary folder): --own a primary alone,
// --pooler a PgBouncer in front of it, --fault a primary with a synchronous streaming standby,
// and in the middle of the run kill the primary (and start it again), freeze it for 30 s, or kill
// it and promote the standby.
#include "Clerk.h"
#include "OwnServers.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/ValueFormat.h"
#include "data/pg/LinkState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using arsenal::bench::ClerkPlan;
using arsenal::bench::Clock;
using arsenal::bench::Fault;
using arsenal::bench::Outcome;
namespace data = arsenal::data;

constexpr int kSharedRows = 4;
// Seconds between the first log rows of two clerks: room for every post of a run.
constexpr std::int64_t kClerkSpan = 100000;
// How long after the run a clerk still posts a row that was not stored yet.
constexpr auto kGrace = std::chrono::seconds(90);

struct Options {
    bool hot = false;
    std::chrono::milliseconds pace{0};
    Fault fault = Fault::None;
    std::optional<arsenal::test::PgBouncer::Mode> pooler;
    bool own = false;
    std::string link;
    int clerks = 0;
    int seconds = 0;
};

[[noreturn]] void Usage() {
    std::cerr << "Использование: clerks [--hot] [--pace МС] ФАЙЛ_ССЫЛКИ N СЕКУНДЫ\n"
                 "               clerks [--hot] [--pace МС] --fault kill|stop|promote N СЕКУНДЫ\n"
                 "               clerks [--hot] [--pace МС] --pooler client|transaction N СЕКУНДЫ\n"
                 "               clerks [--hot] [--pace МС] --own N СЕКУНДЫ\n";
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::string next = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--hot") {
            o.hot = true;
        } else if (a == "--pace" && !next.empty() && std::atoi(next.c_str()) >= 0) {
            o.pace = std::chrono::milliseconds(std::atoi(next.c_str()));
            ++i;
        } else if (a == "--own") {
            o.own = true;
        } else if (a == "--fault" && (next == "kill" || next == "stop" || next == "promote")) {
            o.fault = next == "kill" ? Fault::Kill : next == "stop" ? Fault::Stop : Fault::Promote;
            o.own = true;
            ++i;
        } else if (a == "--pooler" && (next == "client" || next == "transaction")) {
            o.pooler = next == "client" ? arsenal::test::PgBouncer::Mode::PerClient
                                        : arsenal::test::PgBouncer::Mode::Transaction;
            o.own = true;
            ++i;
        } else if (a.rfind("--", 0) == 0) {
            Usage();
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != (o.own ? 2u : 3u) || (o.fault != Fault::None && o.pooler)) {
        Usage();
    }
    if (!o.own) {
        o.link = rest[0];
    }
    o.clerks = std::atoi(rest[rest.size() - 2].c_str());
    o.seconds = std::atoi(rest.back().c_str());
    if (o.clerks < 1 || o.seconds < 1) {
        Usage();
    }
    return o;
}

std::unique_ptr<TADODataSet> Query(const std::string& link, const std::string& sql) {
    auto q = std::make_unique<TADODataSet>();
    q->SetConnectionString(data::BuildConnectionString(link));
    q->SetCommandText(sql);
    return q;
}

std::unique_ptr<TADOTable> Table(const std::string& link, const std::string& name) {
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(data::BuildConnectionString(link));
    t->SetTableName(name);
    t->Open();
    return t;
}

std::int64_t SecondsOf(const data::DateTime& dt) {
    // Days from 1970-01-01 to the civil date.
    const int y = dt.year - (dt.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (dt.month + (dt.month > 2 ? -3 : 9)) + 2) / 5 + dt.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + dt.hour * 3600 + dt.minute * 60 + dt.second;
}

struct Register {
    std::int64_t employee = 0;
    std::map<std::string, std::int64_t> weapons; // №_Identifick -> ID_G, with their counts at 0
    std::int64_t base = 0;                       // the first second after every log row stored
};

// The register made ready for a run: an employee for the log rows, the weapons the clerks correct
// (made when missing) with their counts at 0, and where this run's log rows begin: after every row
// stored already, so that a run again on the same register finds only its own rows.
Register Prepare(const Options& o) {
    Register r;
    auto staff = Query(o.link, "SELECT min(ID_S) FROM Sotrudniki");
    staff->Open();
    if (staff->Fields(0)->IsNull()) {
        auto t = Table(o.link, "Sotrudniki");
        t->Insert();
        t->FieldByName("FIO")->SetAsString("Сотрудник стенда");
        t->Post();
        staff->Close();
        staff->Open();
    }
    r.employee = std::atoll(staff->Fields(0)->AsString().c_str());

    std::vector<std::string> wanted;
    for (int i = 0; i < (o.hot ? kSharedRows : o.clerks); ++i) {
        wanted.push_back(std::string(o.hot ? arsenal::bench::kSharedWeapon : arsenal::bench::kOwnWeapon) +
                         std::to_string(i));
    }
    auto guns = Table(o.link, "Guns");
    guns->SetFilterConditions({TFilterCondition::Containing("№_Identifick", "clerks-")});
    guns->SetFiltered(true);
    for (guns->First(); !guns->Eof(); guns->Next()) {
        const std::string number = guns->FieldByName("№_Identifick")->AsString();
        if (std::find(wanted.begin(), wanted.end(), number) == wanted.end()) {
            continue;
        }
        r.weapons[number] = std::atoll(guns->FieldByName("ID_G")->AsString().c_str());
        if (guns->FieldByName("Model_guns")->AsString() != "0") {
            guns->Edit();
            guns->FieldByName("Model_guns")->SetAsString("0");
            guns->Post();
        }
    }
    for (const std::string& number : wanted) {
        if (!r.weapons.count(number)) {
            guns->Insert();
            guns->FieldByName("Model_guns")->SetAsString("0");
            guns->FieldByName("№_Identifick")->SetAsString(number);
            guns->Post();
            r.weapons[number] = std::atoll(guns->FieldByName("ID_G")->AsString().c_str());
        }
    }

    auto last = Query(o.link, "SELECT max(Date_take) FROM Kontrol");
    last->Open();
    r.base = SecondsOf(*data::ParseDateTime("2030-01-01"));
    if (const auto dt = data::ParseDateTime(last->Fields(0)->AsString())) {
        r.base = std::max(r.base, (SecondsOf(*dt) / 86400 + 1) * 86400);
    }
    return r;
}

std::vector<ClerkPlan> Plans(const Options& o, const Register& r, Clock::time_point end) {
    std::vector<ClerkPlan> plans;
    for (int c = 0; c < o.clerks; ++c) {
        ClerkPlan p;
        p.link = o.link;
        p.clerk = c;
        p.employee = r.employee;
        for (int i = 0; i < (o.hot ? kSharedRows : 1); ++i) {
            const std::string number = std::string(o.hot ? arsenal::bench::kSharedWeapon : arsenal::bench::kOwnWeapon) +
                                       std::to_string(o.hot ? i : c);
            p.weapons.push_back(r.weapons.at(number));
        }
        std::sort(p.weapons.begin(), p.weapons.end());
        p.firstTaken = r.base + c * kClerkSpan;
        p.end = end;
        p.last = end + kGrace;
        p.pace = o.pace;
        plans.push_back(p);
    }
    return plans;
}

struct Totals {
    long posts = 0, conflicts = 0, retries = 0, givenUp = 0, failed = 0;
    long lost = 0, twice = 0, unacknowledged = 0, inserts = 0, updates = 0, extraUpdates = 0;
    std::vector<double> postMs;
};

// What the clerks were told against what the server holds.
Totals Check(const Options& o, const std::vector<ClerkPlan>& plans, const std::vector<Outcome>& outcomes,
             const Register& r) {
    Totals t;
    std::map<std::string, int> told;      // Date_take of every row a clerk was told was stored
    std::map<std::int64_t, long> updated; // ID_G -> corrections stored on it
    for (size_t c = 0; c < outcomes.size(); ++c) {
        const Outcome& oc = outcomes[c];
        t.posts += oc.posts;
        t.conflicts += oc.conflicts;
        t.retries += oc.retries;
        t.givenUp += oc.givenUp;
        t.failed += oc.failed;
        for (long p : oc.inserted) {
            told[arsenal::bench::TakenAt(plans[c], p)] = 0;
        }
        for (size_t w = 0; w < oc.updates.size(); ++w) {
            updated[plans[c].weapons[w]] += oc.updates[w];
        }
        t.postMs.insert(t.postMs.end(), oc.postMs.begin(), oc.postMs.end());
    }
    t.inserts = static_cast<long>(told.size());
    auto stored = Query(o.link, "SELECT Date_take, count(*) FROM Kontrol WHERE Date_take >= :from GROUP BY Date_take");
    stored->Parameters().ParamByName("from").SetValue(arsenal::bench::StorageTime(r.base));
    stored->Open();
    for (stored->First(); !stored->Eof(); stored->Next()) {
        const auto dt = data::ParseDateTime(stored->Fields(0)->AsString());
        const long n = std::atol(stored->Fields(1)->AsString().c_str());
        const auto it = dt ? told.find(data::FormatDateTimeStorage(*dt)) : told.end();
        if (it != told.end()) {
            it->second = static_cast<int>(n);
        } else {
            ++t.unacknowledged;
        }
        t.twice += n > 1 ? 1 : 0;
    }
    for (const auto& [taken, found] : told) {
        t.lost += found == 0 ? 1 : 0;
    }
    auto guns = Table(o.link, "Guns");
    for (const auto& [id, corrections] : updated) {
        guns->SetFilterConditions({TFilterCondition::EqualTo("ID_G", data::Value::FromInteger(id))});
        guns->SetFiltered(true);
        const long count = std::atol(guns->FieldByName("Model_guns")->AsString().c_str());
        t.updates += corrections;
        t.lost += std::max(0L, corrections - count);
        t.extraUpdates += std::max(0L, count - corrections);
    }
    return t;
}

} // namespace

int main(int argc, char** argv) {
    Options o = Parse(argc, argv);
    char folder[] = "/tmp/arsenal-clerks-XXXXXX";
    if (!::mkdtemp(folder)) {
        return 1;
    }
    // The clerks' outcomes go, whatever ends the run.
    struct Gone {
        const char* folder;
        ~Gone() { std::filesystem::remove_all(folder); }
    } gone{folder};
    try {
        std::unique_ptr<arsenal::bench::OwnServers> servers;
        if (o.own) {
            servers = std::make_unique<arsenal::bench::OwnServers>(o.clerks, o.fault != Fault::None, o.pooler);
            o.link = servers->Link();
        }
        const Register r = Prepare(o);
        // No connection is left for the clerks to inherit.
        data::pg::LinkState::CloseAll();

        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::seconds(o.seconds);
        const std::vector<ClerkPlan> plans = Plans(o, r, end);
        std::vector<pid_t> children;
        for (const ClerkPlan& plan : plans) {
            std::cout.flush();
            const pid_t pid = ::fork();
            if (pid == 0) {
                arsenal::bench::Save(arsenal::bench::RunClerk(plan),
                                     std::string(folder) + "/" + std::to_string(plan.clerk));
                std::cerr.flush();
                ::_exit(0);
            }
            children.push_back(pid);
        }
        if (servers && o.fault != Fault::None) {
            std::this_thread::sleep_until(start + std::chrono::seconds(o.seconds) / 2);
            servers->Put(o.fault);
        }
        int stopped = 0;
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            stopped += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
        }
        std::vector<Outcome> outcomes;
        for (const ClerkPlan& plan : plans) {
            const std::string file = std::string(folder) + "/" + std::to_string(plan.clerk);
            outcomes.push_back(arsenal::bench::Load(file));
        }

        Totals t = Check(o, plans, outcomes, r);
        std::sort(t.postMs.begin(), t.postMs.end());
        const double p99 = t.postMs.empty() ? 0 : t.postMs[std::min(t.postMs.size() - 1, t.postMs.size() * 99 / 100)];
        std::printf("inserts=%ld updates=%ld retries=%ld given_up=%ld failed=%ld stored_untold=%ld "
                    "updates_untold=%ld clerks_stopped=%d\n",
                    t.inserts, t.updates, t.retries, t.givenUp, t.failed, t.unacknowledged, t.extraUpdates, stopped);
        std::printf("clerks=%d posts=%ld conflicts=%ld lost=%ld twice=%ld p99_post_ms=%.1f\n", o.clerks, t.posts,
                    t.conflicts, t.lost, t.twice, p99);
        data::pg::LinkState::CloseAll();
        return t.lost == 0 && t.twice == 0 && stopped == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "clerks: " << e.what() << "\n";
        return 1;
    }
}
