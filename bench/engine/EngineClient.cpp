/*
 * Builds a shell command for sqlite3 or psql, chosen by the first bytes of the file at the path,
 * and runs it in a child process. One runner times the command and drops its rows, the other reads
 * its output through a pipe, and the key lookup for server tables is built on the latter. Nothing
 * is kept between calls, so each timing includes starting the shell and the client.
 */
#include "bench/engine/EngineClient.h"

#include "data/SqlText.h"
#include "data/pg/PgLink.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>

namespace arsenal::bench {

namespace {

// A quote inside closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string ClientCommand(const std::string& path, const std::string& sql, bool tuplesOnly) {
    if (IsServerLink(path)) {
        // -X skips the user's psqlrc; -At drops headers and padding, so the first output line is
        // the bare value.
        const std::string uri = data::pg::LinkUri(data::pg::ReadPgLink(path).params);
        return std::string("psql -X -q -v ON_ERROR_STOP=1 -v FETCH_COUNT=1000 ") + (tuplesOnly ? "-At " : "") +
               ShellQuoted(uri) + " -c " + ShellQuoted(sql);
    }
    return "sqlite3 " + ShellQuoted(path) + " " + ShellQuoted(sql);
}

std::string SqlLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return out + "'";
}

} // namespace

double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

bool IsServerLink(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(64, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cuts the zero padding when the file is shorter than 64 bytes; an unreadable file leaves an
    // empty head.
    head.resize(static_cast<size_t>(in.gcount()));
    return data::pg::LooksLikePgLink(head);
}

double RunWithEngineClient(const std::string& path, const std::string& sql) {
    const std::string command = ClientCommand(path, sql, false) + " >/dev/null";
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("не выполнилась команда: " + command);
    }
    return MsSince(start);
}

std::string FirstValueFromEngineClient(const std::string& path, const std::string& sql) {
    const std::string command = ClientCommand(path, sql, true);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        throw std::runtime_error("не выполнилась команда: " + command);
    }
    std::array<char, 4096> buffer{};
    std::string out;
    // A line over 4095 bytes arrives in pieces, joined here.
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) {
        out += buffer.data();
    }
    const size_t end = out.find('\n');
    return out.substr(0, end);
}

std::string KeyColumns(const std::string& path, const std::string& table) {
    if (!IsServerLink(path)) {
        return "rowid";
    }
    // Ordinality keeps the key's own column order, not the table's. The name is quoted as an
    // identifier, then as a literal, because regclass folds unquoted names to lower case. Without
    // a primary key string_agg gives NULL, which psql prints as an empty line.
    const std::string sql = "SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY k.n) FROM pg_index i "
                            "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) "
                            "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
                            "WHERE i.indisprimary AND i.indrelid = " +
                            SqlLiteral(data::QuoteName(table)) + "::regclass";
    const std::string keys = FirstValueFromEngineClient(path, sql);
    if (keys.empty()) {
        throw std::runtime_error("у таблицы \"" + table + "\" на сервере нет первичного ключа");
    }
    return keys;
}

long PeakRssKb() {
    rusage usage{};
    // A high-water mark that never falls; RUSAGE_SELF leaves out the client processes.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace arsenal::bench
