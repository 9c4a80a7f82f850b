// read_all FILE|LINK TABLE
// Reads every row of TABLE, every field as text, twice: through TADOTable from the first row to
// the last (what a scroll to the end does), and through TADODataSet running "SELECT * FROM TABLE"
// (what the report reads). In the same run the engine's own client reads the same rows: sqlite3
// with "SELECT * FROM TABLE" for a file, psql with FETCH_COUNT=1000 for a server link. The last
// line:
//   rows=… read_all_ms=… query_ms=… ref_ms=… ratio=… peak_rss_kb=…
// ratio is read_all_ms / ref_ms; peak_rss_kb is this process's (the clients run apart).
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/SqlText.h"
#include "data/pg/PgLink.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

bool IsLink(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(64, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return arsenal::data::pg::LooksLikePgLink(head);
}

// Every row from the current one to the end, every field as text; the bytes read.
size_t ReadToEnd(TDataSet& t, std::int64_t& rows) {
    size_t bytes = 0;
    for (; !t.Eof(); t.Next()) {
        for (int f = 0; f < t.FieldCount(); ++f) {
            bytes += t.Fields(f)->AsString().size();
        }
        ++rows;
    }
    return bytes;
}

double Reference(const std::string& path, const std::string& table) {
    const std::string query = "SELECT * FROM " + arsenal::data::QuoteName(table);
    std::string command;
    if (IsLink(path)) {
        const std::string uri = arsenal::data::pg::LinkUri(arsenal::data::pg::ReadPgLink(path).params);
        command = "psql -X -q -v ON_ERROR_STOP=1 -v FETCH_COUNT=1000 " + ShellQuoted(uri) + " -c " +
                  ShellQuoted(query) + " >/dev/null";
    } else {
        command = "sqlite3 " + ShellQuoted(path) + " " + ShellQuoted(query) + " >/dev/null";
    }
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("не выполнилась команда: " + command);
    }
    return MsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Использование: read_all ФАЙЛ|ССЫЛКА ТАБЛИЦА\n";
        return 2;
    }
    const std::string path = argv[1];
    const std::string table = argv[2];
    try {
        Reference(path, table); // the file's pages or the server's buffers warmed alike for both
        std::int64_t tableRows = 0;
        std::int64_t queryRows = 0;
        size_t bytes = 0;
        Clock::time_point start = Clock::now();
        {
            TADOTable t;
            t.SetConnectionString(arsenal::data::BuildConnectionString(path));
            t.SetTableName(table);
            t.Open();
            bytes += ReadToEnd(t, tableRows);
        }
        const double tableMs = MsSince(start);
        start = Clock::now();
        {
            TADODataSet q;
            q.SetConnectionString(arsenal::data::BuildConnectionString(path));
            q.SetCommandText("SELECT * FROM " + table);
            q.Open();
            bytes += ReadToEnd(q, queryRows);
        }
        const double queryMs = MsSince(start);
        const double refMs = Reference(path, table);
        if (tableRows != queryRows || bytes == 0) {
            throw std::runtime_error("the table and the query read different rows: " + std::to_string(tableRows) +
                                     " and " + std::to_string(queryRows));
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("rows=%lld read_all_ms=%.0f query_ms=%.0f ref_ms=%.0f ratio=%.2f peak_rss_kb=%ld\n",
                    static_cast<long long>(tableRows), tableMs, queryMs, refMs, tableMs / refMs, usage.ru_maxrss);
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        return 1;
    }
    return 0;
}
