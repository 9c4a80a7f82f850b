// A writer killed at any moment leaves a sound file: every row it stored is there whole, a row it
// was storing is there whole or not at all, and nothing else changed.

#include "Registers.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace arsenal::test {
namespace {

// Every field of a row written here carries the same tag, so a half-written row shows.
void SetTagged(TADOTable& t, const std::string& tag) {
    t.FieldByName("FIO")->SetAsString("Запись " + tag);
    t.FieldByName("Telefon")->SetAsString(tag);
    t.FieldByName("Adress")->SetAsString("д. " + tag);
    t.FieldByName("License")->SetAsString("ЛЦ-" + tag);
}

void Confirm(int fd, const std::string& line) {
    std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::_exit(3);
    }
}

// Runs in the child: inserts row N, reports "I N", edits it to "N.1", reports "E N", and so on
// until it is killed. Any failure ends the child with a code the parent reports.
[[noreturn]] void WriterChild(const std::string& file, int firstTag, int fd) {
    try {
        TADOTable t;
        t.SetConnectionString(arsenal::data::BuildConnectionString(file));
        t.SetTableName("Sotrudniki");
        t.Open();
        for (int n = firstTag; n < firstTag + 100000; ++n) {
            std::string tag = std::to_string(n);
            t.Insert();
            SetTagged(t, tag);
            t.Post();
            Confirm(fd, "I " + tag);
            t.Edit();
            SetTagged(t, tag + ".1");
            t.Post();
            Confirm(fd, "E " + tag);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer: %s\n", e.what());
        ::_exit(2);
    }
    ::_exit(4);
}

std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

TEST(KillTest, WriterKilledAtRandomMomentsLosesNothingItStoredAndLeavesNoHalfRow) {
    TempDir dir;
    std::string file = MakeRegister(dir, "kill.sqlite", RegisterRows::Demo);
    std::string before;
    {
        Connection c(file);
        before = c.One("SELECT group_concat(ID_S || '|' || FIO || '|' || ifnull(Telefon, '') || '|' || "
                       "ifnull(Adress, '') || '|' || ifnull(License, ''), char(10)) FROM Sotrudniki");
    }
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(0, 60);

    std::set<std::string> inserted; // tags whose insert the writer saw stored
    std::set<std::string> edited;   // tags whose edit the writer saw stored
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            WriterChild(file, (round + 1) * 100000, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        std::string confirmations = ReadAll(pipeFds[0]);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself with status " << status;

        std::istringstream lines(confirmations);
        std::string kind, tag;
        while (lines >> kind >> tag) {
            (kind == "I" ? inserted : edited).insert(tag);
        }

        Connection check(file);
        ASSERT_EQ(check.One("PRAGMA integrity_check"), "ok");
        auto rows = check.Rows("SELECT FIO, ifnull(Telefon, '<null>'), ifnull(Adress, '<null>'), "
                               "ifnull(License, '<null>') FROM Sotrudniki WHERE FIO LIKE 'Запись %'");
        std::map<std::string, std::string> stored; // tag of the insert -> tag the row holds
        for (const auto& r : rows) {
            std::string rowTag = r[1];
            ASSERT_EQ(r[0], "Запись " + rowTag) << "a row whose fields disagree";
            ASSERT_EQ(r[2], "д. " + rowTag);
            ASSERT_EQ(r[3], "ЛЦ-" + rowTag);
            std::string base = rowTag.substr(0, rowTag.find('.'));
            ASSERT_TRUE(stored.emplace(base, rowTag).second) << "row " << base << " stored twice";
        }
        for (const std::string& t : inserted) {
            ASSERT_TRUE(stored.count(t)) << "stored row " << t << " is lost";
        }
        for (const std::string& t : edited) {
            ASSERT_EQ(stored[t], t + ".1") << "stored edit of row " << t << " is lost";
        }
        // At most the one row the writer was storing when it died goes beyond what it reported.
        int unconfirmed = 0;
        for (const auto& [base, rowTag] : stored) {
            unconfirmed += inserted.count(base) ? 0 : 1;
            if (!edited.count(base) && rowTag != base) {
                ++unconfirmed;
            }
        }
        ASSERT_LE(unconfirmed, round + 1);
    }
    // The kills must have landed among the writes, or nothing was shown.
    EXPECT_GT(inserted.size(), 0u);

    Connection check(file);
    EXPECT_EQ(check.One("SELECT group_concat(ID_S || '|' || FIO || '|' || ifnull(Telefon, '') || '|' || "
                        "ifnull(Adress, '') || '|' || ifnull(License, ''), char(10)) FROM Sotrudniki "
                        "WHERE FIO NOT LIKE 'Запись %'"),
              before);
    // The data layer opens the file after all that, and counts what is there.
    TADOTable t;
    t.SetConnectionString(arsenal::data::BuildConnectionString(file));
    t.SetTableName("Sotrudniki");
    t.Open();
    EXPECT_EQ(std::to_string(t.RecordCount()), check.One("SELECT count(*) FROM Sotrudniki"));
}

} // namespace
} // namespace arsenal::test
