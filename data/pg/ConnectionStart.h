#pragma once
// Making a connection for a link: the password from libpq's password file, or asked once per
// link; the startup options the program's settings need, left out when a pooler refuses them; a
// refusal told by its cause, read from the attempt that met it.

#include <libpq-fe.h>

namespace arsenal::data::pg {

class LinkState;

struct StartedConnection {
    PGconn* conn = nullptr;
    // The program's settings went as startup options (and hold if the server, not a pooler that
    // dropped them, took them).
    bool startupOptions = true;
};

// Throws EDatabaseError (Kind::Connection, or Other for a refused or cancelled password) naming
// the server and the link.
StartedConnection StartConnection(LinkState& link);

} // namespace arsenal::data::pg
