#pragma once
// The password a server asks for when libpq has none (no password file entry, no PGPASSWORD),
// typed on the terminal without being shown, as psql asks for it: through /dev/tty, so that it
// works with the tool's output redirected. Nothing is asked without a terminal.

#include "data/pg/LinkState.h"

#include <csignal>

namespace arsenal::tools {

// Empty when the tool has no terminal. `stopAsked` set by a signal while the password is typed
// cancels it.
data::pg::PasswordPrompt TerminalPasswordPrompt(const volatile std::sig_atomic_t& stopAsked);

} // namespace arsenal::tools
