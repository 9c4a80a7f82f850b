#pragma once
// Why a connection to the server could not be made, told in Russian without libpq's own (English
// or locale-dependent) text: by asking the server again in ways that tell the causes apart.

#include "data/DatabaseError.h"
#include "data/pg/ConnectParams.h"

#include <string>

namespace arsenal::data::pg {

// The SQLSTATE of the server's refusal of a connection once it has taken the password, asked on
// a connection of its own whose messages carry only the code; empty when it cannot be told within
// the connect timeout.
std::string RefusalCode(ConnectParams& params);
// What the server refused after it took the password, by the refusal's SQLSTATE.
EDatabaseError RefusedPastPassword(const ServerLink& link, const std::string& user, const std::string& code);
// Why a connection libpq could not make failed, when no password was refused: the server does
// not answer, only standbys answer, the link cannot be used, a certificate is refused.
EDatabaseError ConnectFailure(const ServerLink& link, ConnectParams& params, const std::string& user);

} // namespace arsenal::data::pg
