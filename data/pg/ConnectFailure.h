#pragma once
// Why a connection to the server could not be made, told in Russian without libpq's own (English
// or locale-dependent) text: by the SQLSTATE of the refusal the attempt met, else by probes that
// stop before the login, so that they send nothing of it (no password) again.

#include "data/DatabaseError.h"
#include "data/pg/ConnectParams.h"
#include "data/pg/Dial.h"
#include "data/pg/ResolvedLink.h"

#include <string>

namespace arsenal::data::pg {

// What the server (or a pooler before it: `text` is then its own message) refused, by the
// refusal's SQLSTATE.
EDatabaseError Refusal(const PgLink& link, const std::string& user, const std::string& code, const std::string& text);

// A pooler ended the connection at a statement for a cause of its own (`text`, its own words
// after its SQLSTATE 08P01): statement mode, a pool whose server connections stay taken, a
// time limit of its own.
EDatabaseError PoolerEnded(const PgLink& link, const std::string& text);

// A pooler refused the startup options libpq sends by itself, from `source` (after "из": the
// service's entry, PGOPTIONS), once the program sent none of its own.
EDatabaseError PoolerRefusesOptions(const PgLink& link, const std::string& source);

// Why one of a link's servers could not be reached, and how much that says: of several servers,
// the failure that says most is told.
struct ConnectFailure {
    enum Weight { NoAnswer, NameUnknown, Interrupted, Certificate, OnlyStandbys, Refused, LinkUnusable };
    Weight weight;
    EDatabaseError error;
};

// The target's host name could not be looked up: the name service did not answer in time
// (`timedOut`), or knows no such name.
ConnectFailure NotLookedUp(const PgLink& link, const Target& target, bool timedOut);

// Why the attempt `failed` at `target`, made with `params`, could not connect, when no password was
// refused: the server refused, does not answer, only standbys answer, the link cannot be used, a
// certificate is refused. Its probes stop before the login.
ConnectFailure WhyNotConnected(const ResolvedLink& link, const Target& target, const Dialled& failed,
                               ConnectParams& params, const std::string& user);

} // namespace arsenal::data::pg
