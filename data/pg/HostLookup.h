#pragma once
// A server's name looked up without holding the windows. libpq would look a host name up inside
// its connect, where nothing else runs until the name service answers (20 seconds and more for
// one that is out of reach); here the name service is asked on a thread of its own while the
// program waits at its one wait point (data/Waiting.h), so the windows paint, the wait shows what
// it waits for and may be cancelled, and the time to connect bounds it. libpq is then given the
// addresses (hostaddr) beside the name, which it still checks the certificate and the password
// file against.

#include "data/Waiting.h"
#include "data/pg/ResolvedLink.h"

#include <string>
#include <vector>

namespace arsenal::data::pg {

struct LookedUp {
    enum class End { Found, NotFound, TimedOut };
    End end = End::NotFound;
    std::vector<std::string> addresses; // numeric, in the order the name service gave them
};

// Whether libpq would look the target's host up by name: not a socket folder, not an address,
// and no hostaddr given.
bool NeedsLookup(const Target& target);

// Looks `host` up by `deadline`. Throws EDatabaseError (Kind::Connection) when the person cancels
// the wait; `server` names the server in what the wait shows and in that error.
LookedUp LookUpHost(const std::string& host, WaitClock::time_point deadline, const std::string& server);

// The target with the addresses looked up: one server entry for each address, under the name.
Target WithAddresses(const Target& target, const std::vector<std::string>& addresses);

} // namespace arsenal::data::pg
