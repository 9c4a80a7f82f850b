#pragma once
// A link as libpq will read it at the next connection: each parameter from the link itself, else
// from its service's entry in the service file, else from the environment (PGHOST, PGSSLMODE, ...),
// and the servers it names one by one, each with whether a password may go to it as it is.
//
// Reading it refuses, before libpq reads any of them, a service file or a file the parameters
// name (the password file, certificates, keys) that is there but is not a regular file: libpq
// would read a named pipe or a device for ever.

#include "data/pg/PgLink.h"

#include <map>
#include <string>
#include <vector>

namespace arsenal::data::pg {

// One server of a link, as libpq tries them in turn.
struct Target {
    std::string host;     // a name, an address or a socket folder; empty: the default socket
    std::string hostaddr; // the address to use instead of looking the name up; empty if none
    std::string port;
    std::string name; // as messages name it: "db1:5432"
    // The server's certificate is checked (verify-full, verify-ca), or the way to it never leaves
    // this machine (a Unix socket, the loopback): a password may go to it without asking.
    bool trusted = false;
};

class ResolvedLink {
public:
    // Throws EDatabaseError naming the link and the file that is not a regular one.
    explicit ResolvedLink(const PgLink& link);

    const PgLink& Link() const { return link_; }
    // The value libpq will use, empty when none is set anywhere.
    std::string Param(const std::string& keyword) const;
    // Where that value comes from when the link itself does not set it, as messages name it
    // after "из": "файла служб PostgreSQL "…" (служба "chop")", "переменной окружения PGOPTIONS";
    // empty when the link sets it or nothing does.
    std::string Source(const std::string& keyword) const;
    const std::vector<Target>& Targets() const { return targets_; }

private:
    void ReadService(const std::string& name);
    void CheckFiles() const;
    void MakeTargets();

    const PgLink& link_;
    std::map<std::string, std::string> service_;
    std::string serviceFile_; // the file the service's entry was read from
    std::vector<Target> targets_;
};

} // namespace arsenal::data::pg
