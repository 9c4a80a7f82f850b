/*
 * Works out what a server link really connects to, taking each parameter from the link, then from
 * its service's section, then from the environment. The constructor's order matters: the service
 * is read first because later lookups go through its entries, then the files libpq would open are
 * checked, then the hosts, addresses and ports are paired into targets. Files are looked at before
 * use, so that a pipe, a device or a huge text file is refused with a message instead of holding
 * up the program. No connection is made here.
 */
#include "data/pg/ResolvedLink.h"

#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace arsenal::data::pg {

namespace {

using messages::Quoted;

// Where Debian's libpq looks for the system-wide service file unless PGSYSCONFDIR says.
constexpr const char* kSystemConfigFolder = "/etc/postgresql-common";
// A service or password file is a few lines. libpq reads a bigger one through (minutes for a
// large one, while the window waits), and this program would read only its start.
constexpr off_t kMaxTextFileBytes = 1024 * 1024;

// The environment variable libpq takes a parameter from when neither the link nor its service
// sets it.
const char* EnvironmentOf(const std::string& keyword) {
    // A keyword missing from this table has no environment fallback: the null returned makes
    // Environment give an empty string.
    static const std::map<std::string, const char*> names{
        {"host", "PGHOST"},         {"hostaddr", "PGHOSTADDR"},
        {"port", "PGPORT"},         {"dbname", "PGDATABASE"},
        {"user", "PGUSER"},         {"options", "PGOPTIONS"},
        {"sslmode", "PGSSLMODE"},   {"sslrootcert", "PGSSLROOTCERT"},
        {"sslcert", "PGSSLCERT"},   {"sslkey", "PGSSLKEY"},
        {"sslcrl", "PGSSLCRL"},     {"passfile", "PGPASSFILE"},
        {"service", "PGSERVICE"},   {"target_session_attrs", "PGTARGETSESSIONATTRS"},
        {"password", "PGPASSWORD"},
    };
    auto found = names.find(keyword);
    return found == names.end() ? nullptr : found->second;
}

// An unset variable and an empty one look the same to callers.
std::string Environment(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? value : "";
}

std::string Home() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        // The entry belongs to the C library and a later call may overwrite it, so the folder is
        // copied at once. An empty result means no home is known, and callers then build no paths
        // from it.
        if (const passwd* pw = ::getpwuid(::getuid())) {
            home = pw->pw_dir ? pw->pw_dir : "";
        }
    }
    return home;
}

[[noreturn]] void NotRegular(const PgLink& link, const std::string& what, const std::string& path, unsigned mode) {
    throw EDatabaseError("Для подключения по ссылке " + Quoted(link.path) + " нужно прочитать " + what + " " +
                             Quoted(path) + ", а это " + messages::SpecialFileKind(mode) +
                             ", а не обычный файл: его программа не читает. Укажите обычный файл.",
                         EDatabaseError::Kind::Other);
}

// Whether the file is there; refuses one that is there but is not a regular file, and a text
// file (`bounded`) larger than any such file is.
bool Regular(const PgLink& link, const std::string& what, const std::string& path, bool bounded) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes. A failure of any sort, lack
    // of permission included, counts as no file.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        NotRegular(link, what, path, st.st_mode);
    }
    // A file of exactly 1 MiB still passes.
    if (bounded && st.st_size > kMaxTextFileBytes) {
        throw EDatabaseError("Для подключения по ссылке " + Quoted(link.path) + " нужно прочитать " + what + " " +
                                 Quoted(path) + ", а он слишком большой для такого файла (" +
                                 std::to_string(st.st_size) + " байт): его программа не читает. Укажите настоящий " +
                                 what + ".",
                             EDatabaseError::Kind::Other);
    }
    return true;
}

// The whole of a regular file, opened without waiting, so that one swapped for a pipe since it
// was looked at is refused too.
std::string ReadRegular(const PgLink& link, const std::string& what, const std::string& path) {
    // Opening a pipe for reading would otherwise wait until someone writes to it. A file that
    // cannot be opened reads as empty, so no section is found in it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat st {};
    // fstat looks at the file actually opened, whatever the path has come to name since Regular
    // checked it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const unsigned mode = st.st_mode;
        ::close(fd);
        NotRegular(link, what, path, mode);
    }
    std::string text;
    char buffer[8192];
    ssize_t n = 0;
    // The size is tested before each read, so a file that has grown since the check stops near the
    // limit: full 8192-byte reads end at exactly 1 MiB, and short ones can pass it by less than
    // one buffer.
    while (text.size() < static_cast<size_t>(kMaxTextFileBytes) && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// The entries of the section `[name]` of a service file, as libpq reads them; false when the
// file has no such section.
bool SectionOf(const std::string& text, const std::string& name, std::map<std::string, std::string>& out) {
    std::istringstream lines(text);
    std::string line;
    bool in = false;
    bool found = false;
    while (std::getline(lines, line)) {
        line = arsenal::TrimBlanks(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The name must match exactly, case included, and "[]" matches nothing. Any other header
        // ends the section being read.
        if (line[0] == '[') {
            in = line.size() > 2 && line.back() == ']' && line.substr(1, line.size() - 2) == name;
            found = found || in;
            continue;
        }
        const size_t equals = line.find('=');
        // The first entry for a keyword wins. Blanks are trimmed from the ends of the line, not
        // around the sign: "host = a" is stored under "host " and a lookup of "host" misses it.
        if (in && equals != std::string::npos && !out.count(line.substr(0, equals))) {
            out.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return found;
}

// Takes numeric addresses and looks up no names, so a host name gives false.
bool LoopbackAddress(const std::string& address) {
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        // All of the IPv4 block that starts with 127 is loopback, not just its first address.
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) {
            return true;
        }
        // An IPv4 address mapped into IPv6 sits in the last four bytes, so byte 12 is its first
        // octet.
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

} // namespace

ResolvedLink::ResolvedLink(const PgLink& link) : link_(link) {
    // service_ is still empty here, so the name can come from the link or PGSERVICE alone.
    const std::string service = Param("service");
    if (!service.empty()) {
        ReadService(service);
    }
    // Must follow ReadService, since the service may itself name the password file or the
    // certificates.
    CheckFiles();
    MakeTargets();
}

// An empty value counts as not set at each step, so a blank entry in the link lets the service or
// the environment decide.
std::string ResolvedLink::Param(const std::string& keyword) const {
    const std::string own = link_.Param(keyword);
    if (!own.empty()) {
        return own;
    }
    auto found = service_.find(keyword);
    if (found != service_.end() && !found->second.empty()) {
        return found->second;
    }
    return Environment(EnvironmentOf(keyword));
}

// Tells in words where a value came from when the link did not set it; empty when the link did or
// when nothing sets it. The order is that of Param, and the two must change together or messages
// would name the wrong source.
std::string ResolvedLink::Source(const std::string& keyword) const {
    if (!link_.Param(keyword).empty()) {
        return {};
    }
    auto found = service_.find(keyword);
    if (found != service_.end() && !found->second.empty()) {
        return "файла служб PostgreSQL " + Quoted(serviceFile_) + " (служба " + Quoted(Param("service")) + ")";
    }
    const char* variable = EnvironmentOf(keyword);
    return Environment(variable).empty() ? std::string() : std::string("переменной окружения ") + variable;
}

void ResolvedLink::ReadService(const std::string& name) {
    // The person's own file first; the system's only when that has no such service.
    std::string own = Environment("PGSERVICEFILE");
    if (own.empty()) {
        const std::string home = Home();
        own = home.empty() ? std::string() : home + "/.pg_service.conf";
    }
    // Regular goes first, so a special or oversized file throws before it is opened. A file that
    // is absent or lacks the section sends the search on to the system's file; a section found
    // ends it even with no entries.
    if (Regular(link_, "файл служб PostgreSQL", own, true) &&
        SectionOf(ReadRegular(link_, "файл служб PostgreSQL", own), name, service_)) {
        serviceFile_ = own;
        return;
    }
    std::string folder = Environment("PGSYSCONFDIR");
    const std::string system = (folder.empty() ? std::string(kSystemConfigFolder) : folder) + "/pg_service.conf";
    // SectionOf stores nothing unless it meets the section, so nothing from the person's file is
    // mixed in here. When this file lacks the service too, nothing is thrown and serviceFile_ is
    // not set.
    if (Regular(link_, "файл служб PostgreSQL", system, true) &&
        SectionOf(ReadRegular(link_, "файл служб PostgreSQL", system), name, service_)) {
        serviceFile_ = system;
    }
}

// Only the refusals matter: a file that is not there is passed over, since the result of Regular
// is ignored. Certificates and keys are checked for being regular files but not for size.
void ResolvedLink::CheckFiles() const {
    const std::string home = Home();
    const std::string own = home.empty() ? std::string() : home + "/.postgresql/";
    struct File {
        const char* keyword;
        const char* what;
        std::string fallback; // what libpq reads when nothing names a file
        bool bounded;         // a text file of a few lines
    };
    const File files[] = {
        {"passfile", "файл паролей PostgreSQL", home.empty() ? std::string() : home + "/.pgpass", true},
        {"sslrootcert", "корневой сертификат", own.empty() ? std::string() : own + "root.crt", false},
        {"sslcert", "сертификат клиента", own.empty() ? std::string() : own + "postgresql.crt", false},
        {"sslkey", "ключ клиента", own.empty() ? std::string() : own + "postgresql.key", false},
        {"sslcrl", "список отозванных сертификатов", own.empty() ? std::string() : own + "root.crl", false},
    };
    for (const File& f : files) {
        const std::string named = Param(f.keyword);
        // For sslrootcert libpq reads this word as the system's certificate store, not as a path.
        if (named != "system") {
            Regular(link_, f.what, named.empty() ? f.fallback : named, f.bounded);
        }
    }
}

void ResolvedLink::MakeTargets() {
    const std::vector<std::string> hosts = Split(Param("host"), ',');
    const std::string addresses = Param("hostaddr");
    const std::vector<std::string> hostaddrs = addresses.empty() ? std::vector<std::string>{} : Split(addresses, ',');
    const std::vector<std::string> ports = Split(Param("port"), ',');
    const std::string mode = Param("sslmode");
    const bool verified = mode == "verify-full" || mode == "verify-ca";
    // The lists are paired by position and the shorter one is filled with empty strings: two hosts
    // with one hostaddr give a second target that has a host alone.
    const size_t count = std::max(hosts.size(), hostaddrs.size());
    for (size_t i = 0; i < count; ++i) {
        Target t;
        t.host = i < hosts.size() ? hosts[i] : "";
        t.hostaddr = i < hostaddrs.size() ? hostaddrs[i] : "";
        t.port = PortOf(ports, i);
        const std::string shown = !t.host.empty() ? t.host : !t.hostaddr.empty() ? t.hostaddr : "localhost";
        t.name = shown + (t.port.empty() ? "" : ":" + t.port);
        bool local;
        // libpq connects to hostaddr when there is one and does not look up the host, so the
        // address decides even beside a host called "localhost".
        if (!t.hostaddr.empty()) {
            local = LoopbackAddress(t.hostaddr);
        } else {
            // With no host libpq uses its local default; a leading slash is a socket folder and a
            // leading @ an abstract socket. A name that merely resolves to loopback is not counted
            // as local, as no lookup is made.
            local = t.host.empty() || t.host[0] == '/' || t.host[0] == '@' || t.host == "localhost" ||
                    LoopbackAddress(t.host);
        }
        // Set by a certificate-checking sslmode, which holds for the whole link, or by this
        // target's own local address, so targets of one link can differ.
        t.trusted = verified || local;
        targets_.push_back(t);
    }
}

} // namespace arsenal::data::pg
