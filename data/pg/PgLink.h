#pragma once
// A server link: the small text file an administrator gives each clerk, whose first line is a
// PostgreSQL connection URI (postgresql://, postgres://, several hosts allowed) or service=NAME
// (an entry of libpq's service file). libpq parses it. A link never holds a password: one that
// does is refused and left as it is, and the password comes from libpq's password file or is
// asked for when the server wants it.

#include <string>
#include <utility>
#include <vector>

namespace arsenal::data::pg {

// Whether a file that begins with these bytes is meant as a server link (its first line starts
// like a URI or a service entry); it may still turn out damaged when read.
bool LooksLikePgLink(const std::string& head);

struct PgLink {
    std::string path; // the link file, as messages name it
    // The connection parameters libpq read from the link, those with a value, in libpq's order.
    std::vector<std::pair<std::string, std::string>> params;

    // The value of a parameter, empty when the link does not set it.
    std::string Param(const std::string& keyword) const;
    // The server as messages name it: its hosts and ports as the link gives them ("db1:5432,
    // db2:5432"), the socket folder, "служба NAME" for a service, or "localhost" when the link
    // names none.
    std::string ServerName() const;
    // The database as messages name it (from the service file when only a service is named).
    std::string DatabaseName() const;
};

// The first line of a link to a server with these connection parameters (as libpq parses them):
// a postgresql:// URI that holds no password, whatever the parameters held.
std::string LinkUri(const std::vector<std::pair<std::string, std::string>>& params);

// The port of a link's `i`-th host, from its list of ports as libpq takes it: one port for every
// host, else the `i`-th; empty when none is given.
std::string PortOf(const std::vector<std::string>& ports, size_t i);

// Reads and checks the link file. Throws EDatabaseError naming the file when it cannot be read,
// is damaged (not one line of a connection string, an unknown parameter), names no database, or
// holds a password (in the URI's user part, a password= or sslpassword= parameter).
PgLink ReadPgLink(const std::string& path);

} // namespace arsenal::data::pg
