/*
 * Reads a one-line link file into a PgLink and writes connection parameters back as a URI.
 * LooksLikePgLink only recognises the beginning of such a file; ReadPgLink does the full work: it
 * bounds the size, insists on a single line, lets libpq parse it, then refuses stored passwords,
 * wrong choices, oversized parameters and a missing database before any connection is tried. The
 * parameters are kept as keyword and value pairs, which Param searches and which ServerName and
 * DatabaseName turn into names for messages. LinkUri goes the other way and leaves passwords out.
 */
#include "data/pg/PgLink.h"

#include "core/Text.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/ValueFormat.h"
#include "data/pg/ConnectionSettings.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace arsenal::data::pg {

namespace {

// A link is one line; anything this long is not one.
constexpr off_t kMaxLinkBytes = 64 * 1024;
constexpr const char* kBom = "\xEF\xBB\xBF";

using Kind = EDatabaseError::Kind;

using messages::Quoted;

// The most the server takes in the first message of a connection (its MAX_STARTUP_PACKET_LENGTH):
// the parameters below, with the program's own options. Longer, it closes the connection unread.
constexpr size_t kStartupBytes = 10000;

// Declared ahead because CheckStartupSize calls it before its definition.
[[noreturn]] void Damaged(const std::string& path, const std::string& why);

// Refuses a link whose parameters sent in that message could not reach the server.
void CheckStartupSize(const PgLink& link) {
    size_t bytes = StartupOptions(link.Param("options")).size() + 64;
    std::string longest;
    size_t longestBytes = 0;
    for (const char* keyword : {"dbname", "user", "options", "application_name", "fallback_application_name",
                                "client_encoding", "replication"}) {
        const size_t n = link.Param(keyword).size();
        // Each parameter travels as keyword and value, each closed by a zero byte, hence the 2:
        // user=ann counts 4 + 3 + 2 = 9 bytes.
        bytes += n + std::char_traits<char>::length(keyword) + 2;
        // The largest value is remembered so that the refusal can name the parameter worth
        // shortening; of two equal ones the earlier is named.
        if (n > longestBytes) {
            longest = keyword;
            longestBytes = n;
        }
    }
    if (bytes > kStartupBytes) {
        Damaged(link.path, "её параметры слишком длинные для сервера: " + longest + " занимает " +
                               std::to_string(longestBytes) +
                               " байт, а всё, что программа передаёт серверу при "
                               "подключении, вместе не может быть длиннее " +
                               std::to_string(kStartupBytes) + " байт.");
    }
}

// The reason follows a colon, so callers pass it in lower case and with its own full stop. Being
// noreturn, it lets checks read straight on without an else or a return.
[[noreturn]] void Damaged(const std::string& path, const std::string& why) {
    throw EDatabaseError("Файл " + Quoted(path) + " не удаётся прочитать как ссылку на сервер PostgreSQL: " + why,
                         Kind::Damaged);
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsUriStart(const std::string& line) {
    return StartsWith(line, "postgresql://") || StartsWith(line, "postgres://");
}

// libpq allows blanks around the equals sign, so "service = arsenal" is accepted, while
// "services=arsenal" is not: after the seven letters of the word only blanks may come before "=".
bool IsServiceStart(const std::string& line) {
    if (!StartsWith(line, "service")) {
        return false;
    }
    size_t i = 7;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    return i < line.size() && line[i] == '=';
}

// Some editors put this mark at the start of a text file; left in place, it would hide the prefix
// that the link is recognised by.
std::string WithoutBom(const std::string& s) {
    return StartsWith(s, kBom) ? s.substr(3) : s;
}

// stat comes before the reading so that a missing file gets its own kind of error and an oversized
// one is refused without being loaded. A file of exactly 65536 bytes still passes.
std::string ReadWhole(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            throw EDatabaseError("Файл " + Quoted(path) + " не найден.", Kind::Missing);
        }
        throw EDatabaseError("Файл " + Quoted(path) + " недоступен: " + messages::SystemReason(errno) + ".");
    }
    if (st.st_size > kMaxLinkBytes) {
        Damaged(path, "файл слишком большой для ссылки (" + std::to_string(st.st_size) + " байт).");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw EDatabaseError("Файл " + Quoted(path) + " не удаётся прочитать: " + messages::SystemReason(errno) + ".");
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

// The keywords libpq knows, so an unknown one can be named in the message.
std::set<std::string> KnownKeywords() {
    std::set<std::string> known{"ssl"}; // libpq's alias of sslmode=require in a URI
    PQconninfoOption* options = PQconndefaults();
    // The test of o covers a null array, which libpq returns when it runs out of memory; the array
    // otherwise ends with a null keyword.
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        known.insert(o->keyword);
    }
    PQconninfoFree(options);
    return known;
}

// Gives 0 to 15, or -1 for a character that is no hex digit: both 'F' and 'f' give 5 + 10 = 15.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "%2F" becomes 2 * 16 + 15 = 47, the slash. A percent sign without two hex digits after it is
// kept as it stands, so this never fails.
std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            // Reached for ordinary characters and for an incomplete escape alike.
            out += s[i];
        }
    }
    return out;
}

// A query parameter of the URI that libpq does not know, or empty.
std::string UnknownUriParameter(const std::string& uri) {
    size_t q = uri.find('?');
    if (q == std::string::npos) {
        return "";
    }
    // Asking libpq for its keywords keeps the check in step with the library the program runs
    // with.
    const std::set<std::string> known = KnownKeywords();
    size_t start = q + 1;
    // In "?sslmode=require&colour=red" the first part is known, start moves past the "&", and
    // "colour" is returned. The comparison is <= because a closing "&" leaves start at the very
    // end; substr then gives an empty part, which is skipped.
    while (start <= uri.size()) {
        size_t end = uri.find('&', start);
        std::string part = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Names are decoded before the lookup, since a URI may escape letters of a keyword as
        // well. A part without "=" is taken whole as the name.
        std::string key = PercentDecoded(part.substr(0, part.find('=')));
        if (!key.empty() && !known.count(key)) {
            return key;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return "";
}

// Parameters whose values libpq only checks when connecting; a wrong one is a damaged link.
struct Choice {
    const char* keyword;
    std::set<std::string> values;
};

// A keyword listed here accepts these values only, compared exactly, including case; a value that
// libpq learns later has to be added or links using it are refused.
const std::vector<Choice>& Choices() {
    static const std::vector<Choice> choices{
        {"sslmode", {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}},
        {"target_session_attrs", {"any", "read-write", "read-only", "primary", "standby", "prefer-standby"}},
        {"gssencmode", {"disable", "prefer", "require"}},
    };
    return choices;
}

// Frees libpq's parse, wiping a password it holds first (a refused link still had one).
struct OptionsFree {
    void operator()(PQconninfoOption* options) const noexcept {
        for (PQconninfoOption* o = options; o && o->keyword; ++o) {
            if (o->val && (std::strcmp(o->keyword, "password") == 0 || std::strcmp(o->keyword, "sslpassword") == 0)) {
                ::explicit_bzero(o->val, std::strlen(o->val));
            }
        }
        PQconninfoFree(options);
    }
};

// Works byte by byte, so a Cyrillic letter becomes two escapes and a space, 0x20, becomes %20. The
// unsigned char matters: with a negative char both isalnum and the shift used as an index would go
// wrong.
std::string PercentEncoded(const std::string& s) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string LinkUri(const std::vector<std::pair<std::string, std::string>>& params) {
    auto value = [&](const char* keyword) {
        for (const auto& [k, v] : params) {
            if (k == keyword) {
                return v;
            }
        }
        return std::string();
    };
    const std::string hosts = value("host");
    const std::string ports = value("port");
    // Socket folders go into the query: a path has no place among host names.
    const bool inAuthority = !hosts.empty() && hosts.find('/') == std::string::npos;
    std::string uri = "postgresql://";
    if (!value("user").empty()) {
        uri += PercentEncoded(value("user")) + "@";
    }
    std::string query;
    auto add = [&](const std::string& k, const std::string& v) {
        query += (query.empty() ? "?" : "&") + PercentEncoded(k) + "=" + PercentEncoded(v);
    };
    if (inAuthority) {
        const std::vector<std::string> h = Split(hosts, ',');
        const std::vector<std::string> p = Split(ports, ',');
        for (size_t i = 0; i < h.size(); ++i) {
            const std::string port = PortOf(p, i);
            // An IPv6 address goes in brackets, or its colons would be read as the start of a
            // port.
            const std::string host = h[i].find(':') != std::string::npos ? "[" + h[i] + "]" : PercentEncoded(h[i]);
            uri += (i ? "," : "") + host + (port.empty() ? "" : ":" + port);
        }
    }
    uri += "/" + PercentEncoded(value("dbname"));
    for (const auto& [k, v] : params) {
        // When the host is a socket folder, or absent, its port is not written before the slash
        // either, so both must be let through to the query here.
        const bool inPlace = k == "user" || k == "dbname" || (inAuthority && (k == "host" || k == "port"));
        if (!inPlace && k != "password" && k != "sslpassword") {
            add(k, v);
        }
    }
    return uri + query;
}

// One port serves all the hosts; otherwise each host takes the port at its own index. With ports
// 5432,5433 host 1 gets 5433 and host 2 gets an empty string, which callers write as no port at
// all.
std::string PortOf(const std::vector<std::string>& ports, size_t i) {
    return ports.size() == 1 ? ports[0] : i < ports.size() ? ports[i] : "";
}

// Judges by the beginning alone, so it needs no complete file; a link it accepts may still be
// refused by ReadPgLink.
bool LooksLikePgLink(const std::string& head) {
    std::string line = WithoutBom(head);
    return IsUriStart(line) || IsServiceStart(line);
}

// An empty result means the parameter is absent: ReadPgLink does not store empty values.
std::string PgLink::Param(const std::string& keyword) const {
    for (const auto& [key, value] : params) {
        if (key == keyword) {
            return value;
        }
    }
    return "";
}

// The name comes from host, then hostaddr, then the service, and with none of them from localhost.
// For a service link the real address stands in the service file, so the service is named instead.
std::string PgLink::ServerName() const {
    std::string hosts = Param("host");
    if (hosts.empty()) {
        hosts = Param("hostaddr");
    }
    const std::string ports = Param("port");
    if (hosts.empty()) {
        std::string service = Param("service");
        if (!service.empty()) {
            return "служба " + service;
        }
        hosts = "localhost";
    }
    // host=a,b with port=p1,p2 (or one port for all) names a:p1,b:p2.
    const std::vector<std::string> h = Split(hosts, ',');
    const std::vector<std::string> p = Split(ports, ',');
    std::string out;
    for (size_t i = 0; i < h.size(); ++i) {
        const std::string port = PortOf(p, i);
        out += (i ? "," : "") + h[i] + (port.empty() ? "" : ":" + port);
    }
    return messages::Shortened(out);
}

// Without dbname the service is named, as it may supply the database itself.
std::string PgLink::DatabaseName() const {
    std::string db = Param("dbname");
    return messages::Shortened(db.empty() ? "служба " + Param("service") : db);
}

PgLink ReadPgLink(const std::string& path) {
    const std::string text = WithoutBom(ReadWhole(path));
    if (text.find('\0') != std::string::npos) {
        Damaged(path, "в нём есть двоичные данные, а ссылка — одна строка текста.");
    }
    // With no newline at all, newline is npos and substr takes the whole text as the line. Blank
    // lines after the first are allowed.
    size_t newline = text.find('\n');
    const std::string line = TrimBlanks(text.substr(0, newline));
    if (newline != std::string::npos && !TrimBlanks(text.substr(newline + 1)).empty()) {
        Damaged(path, "после первой строки в нём есть ещё текст, а ссылка — одна строка.");
    }
    if (!IsUriStart(line) && !IsServiceStart(line)) {
        Damaged(path, "первая строка должна начинаться с postgresql://, postgres:// или service=.");
    }
    char* error = nullptr;
    // PQconninfoParse only reads the string: it fills in no defaults and connects to nothing, so
    // the link holds just what the file says.
    std::unique_ptr<PQconninfoOption, OptionsFree> options(PQconninfoParse(line.c_str(), &error));
    if (!options) {
        // libpq allocates the error text, so it has to be given back through PQfreemem even though
        // it is not shown.
        PQfreemem(error);
        // Only after libpq has refused the line is the cause looked for. An unknown parameter is
        // named for URIs; other mistakes get the general sentence.
        std::string unknown = IsUriStart(line) ? UnknownUriParameter(line) : "";
        if (!unknown.empty()) {
            Damaged(path, "в ней неизвестный параметр " + Quoted(unknown) + ".");
        }
        Damaged(path, "строка подключения записана с ошибкой.");
    }
    PgLink link;
    link.path = path;
    for (PQconninfoOption* o = options.get(); o->keyword; ++o) {
        // The array lists every keyword libpq knows, with a null value where the link sets none.
        // Null and empty are both dropped, so "host=" counts as no host.
        if (o->val && *o->val) {
            link.params.emplace_back(o->keyword, o->val);
        }
    }
    if (!link.Param("password").empty() || !link.Param("sslpassword").empty()) {
        throw EDatabaseError("Ссылка на сервер " + Quoted(path) +
                                 " содержит пароль, а пароли в файлах ссылок не хранятся. Уберите пароль из файла: "
                                 "программа спросит его при подключении или возьмёт из файла паролей PostgreSQL.",
                             Kind::Other);
    }
    for (const Choice& choice : Choices()) {
        const std::string value = link.Param(choice.keyword);
        if (!value.empty() && !choice.values.count(value)) {
            Damaged(path, "в ней неверное значение параметра: " + std::string(choice.keyword) + "=" + value + ".");
        }
    }
    CheckLinkOptions(link, link.Param("options"));
    CheckStartupSize(link);
    // A service alone is enough, because its entry may name the database; a link with neither is
    // refused here instead of leaving libpq to choose a default database.
    if (link.Param("dbname").empty() && link.Param("service").empty()) {
        throw EDatabaseError("В ссылке на сервер " + Quoted(path) +
                                 " не указана база данных: её имя пишется после адреса сервера, "
                                 "например postgresql://сервер/chop.",
                             Kind::Damaged);
    }
    return link;
}

} // namespace arsenal::data::pg
