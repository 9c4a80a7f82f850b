// clerks LINKFILE N SECONDS
// N clerks, each a process of its own, post through the dataset layer at once for SECONDS: new
// Kontrol rows, and updates of four shared Guns rows whose Model_guns each clerk reads as a count
// and writes one higher (refused when another clerk changed the row first: a conflict, after
// which the clerk refreshes). Afterwards every post a clerk was told succeeded is checked against
// the server: each new row there exactly once, and each shared row's count equal to the updates
// that succeeded on it. The last line:
//   clerks=N posts=… conflicts=… lost=… p99_post_ms=…
// Run it on a scratch register (mkdemo --server): it adds rows and rewrites the shared rows.
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/ValueFormat.h"
#include "data/pg/LinkState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSharedRows = 4;

std::unique_ptr<TADOTable> Open(const std::string& link, const std::string& table) {
    auto t = std::make_unique<TADOTable>();
    t->SetConnectionString(arsenal::data::BuildConnectionString(link));
    t->SetTableName(table);
    t->Open();
    return t;
}

// Each clerk's new rows carry a time of their own: 2030-01-01 + the clerk's day + the post's minute.
std::string Taken(int clerk, long post) {
    const long minute = post % (24 * 60);
    const long day = 1 + clerk * 40 + post / (24 * 60);
    char text[40];
    std::snprintf(text, sizeof text, "2030-%02ld-%02ld %02ld:%02ld:00", 1 + (day - 1) / 28, 1 + (day - 1) % 28,
                  minute / 60, minute % 60);
    return text;
}

struct Outcome {
    long posts = 0;
    long conflicts = 0;
    std::vector<long> inserted; // the posts whose rows were stored
    std::vector<long> updates;  // per shared row, the updates that succeeded
    std::vector<double> latenciesMs;
};

Outcome RunClerk(const std::string& link, int clerk, Clock::time_point end) {
    Outcome o;
    o.updates.assign(kSharedRows, 0);
    auto log = Open(link, "Kontrol");
    auto guns = Open(link, "Guns");
    for (long post = 0; Clock::now() < end; ++post) {
        const auto start = Clock::now();
        try {
            if (post % 2 == 0) {
                log->Insert();
                log->FieldByName("ID_S")->SetAsString("1");
                log->FieldByName("ID_G")->SetAsString("1");
                log->FieldByName("Date_take")->SetAsString(Taken(clerk, post));
                log->Post();
                o.inserted.push_back(post);
            } else {
                const int row = static_cast<int>((post / 2 + clerk) % kSharedRows);
                guns->SetRecNo(row + 1);
                const long count = std::atol(guns->FieldByName("Model_guns")->AsString().c_str());
                guns->Edit();
                guns->FieldByName("Model_guns")->SetAsString(std::to_string(count + 1));
                guns->Post();
                ++o.updates[static_cast<size_t>(row)];
            }
            ++o.posts;
        } catch (const EDatabaseError& e) {
            if (e.GetKind() != EDatabaseError::Kind::RowChanged) {
                std::cerr << "clerk " << clerk << ": " << e.what() << "\n";
                std::exit(1);
            }
            ++o.conflicts;
            guns->Cancel();
            guns->Refresh();
        }
        o.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return o;
}

void Save(const Outcome& o, const std::string& file) {
    std::ofstream out(file);
    out << o.posts << " " << o.conflicts << "\n" << o.inserted.size();
    for (long p : o.inserted) {
        out << " " << p;
    }
    out << "\n";
    for (long u : o.updates) {
        out << u << " ";
    }
    out << "\n" << o.latenciesMs.size();
    for (double l : o.latenciesMs) {
        out << " " << l;
    }
    out << "\n";
}

Outcome Load(const std::string& file) {
    Outcome o;
    std::ifstream in(file);
    size_t n = 0;
    in >> o.posts >> o.conflicts >> n;
    o.inserted.resize(n);
    for (long& p : o.inserted) {
        in >> p;
    }
    o.updates.resize(kSharedRows);
    for (long& u : o.updates) {
        in >> u;
    }
    in >> n;
    o.latenciesMs.resize(n);
    for (double& l : o.latenciesMs) {
        in >> l;
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Использование: clerks ФАЙЛ_ССЫЛКИ N СЕКУНДЫ\n";
        return 2;
    }
    const std::string link = argv[1];
    const int clerks = std::atoi(argv[2]);
    const int seconds = std::atoi(argv[3]);
    if (clerks < 1 || clerks > 64 || seconds < 1) {
        std::cerr << "clerks: от 1 до 64 сотрудников, не меньше секунды.\n";
        return 2;
    }
    char folder[] = "/tmp/arsenal-clerks-XXXXXX";
    if (!::mkdtemp(folder)) {
        return 1;
    }
    try {
        // The shared rows start at a count of 0; no connection is left for the clerks to inherit.
        {
            auto guns = Open(link, "Guns");
            if (guns->RecordCount() < kSharedRows) {
                std::cerr << "clerks: в таблице Guns нужно хотя бы " << kSharedRows << " строки.\n";
                return 1;
            }
            for (int r = 1; r <= kSharedRows; ++r) {
                guns->SetRecNo(r);
                guns->Edit();
                guns->FieldByName("Model_guns")->SetAsString("0");
                guns->Post();
            }
        }
        arsenal::data::pg::LinkState::CloseAll();

        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        std::vector<pid_t> children;
        for (int c = 0; c < clerks; ++c) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                Save(RunClerk(link, c, end), std::string(folder) + "/" + std::to_string(c));
                std::exit(0);
            }
            children.push_back(pid);
        }
        bool failed = false;
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        }
        if (failed) {
            std::cerr << "clerks: a clerk stopped at an error.\n";
            return 1;
        }

        long posts = 0, conflicts = 0, lost = 0, twice = 0;
        std::vector<long> updates(kSharedRows, 0);
        std::vector<double> latencies;
        std::map<std::string, int> expected; // Date_take of every row a clerk was told was stored
        for (int c = 0; c < clerks; ++c) {
            Outcome o = Load(std::string(folder) + "/" + std::to_string(c));
            std::remove((std::string(folder) + "/" + std::to_string(c)).c_str());
            posts += o.posts;
            conflicts += o.conflicts;
            for (long p : o.inserted) {
                expected[Taken(c, p)] = 0;
            }
            for (int r = 0; r < kSharedRows; ++r) {
                updates[static_cast<size_t>(r)] += o.updates[static_cast<size_t>(r)];
            }
            latencies.insert(latencies.end(), o.latenciesMs.begin(), o.latenciesMs.end());
        }
        ::rmdir(folder);

        TADODataSet stored;
        stored.SetConnectionString(arsenal::data::BuildConnectionString(link));
        stored.SetCommandText("SELECT Date_take FROM Kontrol WHERE Date_take >= :from");
        stored.Parameters().ParamByName("from").SetValue("2030-01-01");
        stored.Open();
        for (stored.First(); !stored.Eof(); stored.Next()) {
            const std::string taken = stored.Fields(0)->AsString();
            auto it = expected.find(arsenal::data::FormatDateTimeStorage(*arsenal::data::ParseDateTime(taken)));
            if (it != expected.end()) {
                ++it->second;
            }
        }
        for (const auto& [taken, found] : expected) {
            lost += found == 0 ? 1 : 0;
            twice += found > 1 ? 1 : 0;
        }
        auto guns = Open(link, "Guns");
        long counted = 0, shared = 0;
        for (int r = 1; r <= kSharedRows; ++r) {
            guns->SetRecNo(r);
            const long final = std::atol(guns->FieldByName("Model_guns")->AsString().c_str());
            counted += final;
            shared += updates[static_cast<size_t>(r - 1)];
            lost += std::max(0L, updates[static_cast<size_t>(r - 1)] - final);
        }
        std::sort(latencies.begin(), latencies.end());
        const double p99 =
            latencies.empty() ? 0 : latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        std::printf("inserts=%zu stored_twice=%ld updates=%ld shared_count=%ld\n", expected.size(), twice, shared,
                    counted);
        std::printf("clerks=%d posts=%ld conflicts=%ld lost=%ld p99_post_ms=%.1f\n", clerks, posts, conflicts, lost,
                    p99);
        return lost == 0 && twice == 0 ? 0 : 1;
    } catch (const EDatabaseError& e) {
        std::cerr << "clerks: " << e.what() << "\n";
        return 1;
    }
}
