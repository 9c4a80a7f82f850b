// arsenal-import SOURCE TARGET: copies a register (an Access file, or an SQLite file) into a new,
// editable SQLite file, or, when TARGET is a server link, into the database on the PostgreSQL
// server it names; either checked value by value against the source. A TARGET file that exists
// is refused, and so is a database that holds a table of one of the names. The server's password
// comes from libpq's password file or PGPASSWORD, else it is asked on the terminal, unshown.
// On a terminal a progress line follows the copy; the summary (tables, rows, time) goes to stdout.
// Exit 0: copied; 1: not copied (the reason on stderr, nothing left under TARGET or on the
// server); 2: usage.

#include "data/DatabaseError.h"
#include "data/import/CopyRegisterFile.h"
#include "data/import/CopyRegisterToServer.h"
#include "data/pg/PgLink.h"
#include "tools/import/TerminalPassword.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopAsked = 0;

void AskStop(int) {
    stopAsked = 1;
}

// 1234567 as "1 234 567".
std::string Grouped(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), " ");
    }
    return (n < 0 ? "-" : "") + digits;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    std::string out = text;
    out[out.find('.')] = ',';
    return out;
}

class ProgressLine {
public:
    ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}

    void Report(const std::string& table, std::int64_t done, std::int64_t total) {
        if (stopAsked) {
            throw EDatabaseError("Копирование прервано: копия не записана.");
        }
        const Clock::time_point now = Clock::now();
        const bool finished = done == total;
        if (!shown_ || (!finished && now - last_ < std::chrono::milliseconds(100))) {
            return;
        }
        last_ = now;
        std::string line = "\r\033[KКопирование таблицы \"" + table + "\": " + Grouped(done);
        if (total >= 0) {
            line += " из " + Grouped(total);
        }
        std::fputs((line + " строк").c_str(), stderr);
        std::fflush(stderr);
        dirty_ = true;
    }

    void End() {
        if (dirty_) {
            std::fputs("\r\033[K", stderr);
            dirty_ = false;
        }
    }

private:
    bool shown_;
    bool dirty_ = false;
    Clock::time_point last_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Использование: arsenal-import ИСХОДНАЯ_БАЗА НОВАЯ_БАЗА\n"
                   "Копирует базу данных Access или SQLite в новый файл SQLite, который программа может изменять,\n"
                   "или, если НОВАЯ_БАЗА — ссылка на сервер PostgreSQL, в базу данных на этом сервере.\n",
                   stderr);
        return 2;
    }
    const std::string source = argv[1];
    const std::string target = argv[2];
    // Stopped by a signal, the copy ends at its next step: a file's part is removed, the
    // server's transaction rolled back.
    struct sigaction stop {};
    stop.sa_handler = AskStop;
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(s, &stop, nullptr);
    }
    ProgressLine progress;
    auto report = [&](const std::string& table, std::int64_t done, std::int64_t total) {
        progress.Report(table, done, total);
    };
    const Clock::time_point start = Clock::now();
    try {
        std::vector<std::string> leftOut;
        arsenal::data::CopySummary summary;
        std::string where = "\"" + target + "\"";
        if (arsenal::data::IsServerLinkFile(target)) {
            summary = arsenal::data::CopyRegisterToServer(
                source, target, arsenal::tools::TerminalPasswordPrompt(stopAsked), report, &leftOut);
            const arsenal::data::pg::PgLink link = arsenal::data::pg::ReadPgLink(target);
            where = "базу данных \"" + link.DatabaseName() + "\" на сервере \"" + link.ServerName() + "\" (ссылка " +
                    where + ")";
        } else {
            summary = arsenal::data::CopyRegisterFile(source, target, report, &leftOut);
        }
        progress.End();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("Скопировано в %s: таблиц — %zu, строк — %s, за %s с.\n", where.c_str(), summary.tables,
                    Grouped(summary.rows).c_str(), Seconds(seconds).c_str());
        for (const std::string& item : leftOut) {
            std::printf("Не перенесено: %s.\n", item.c_str());
        }
    } catch (const std::exception& e) {
        progress.End();
        std::fprintf(stderr, "arsenal-import: %s\n", e.what());
        return 1;
    }
    return 0;
}
