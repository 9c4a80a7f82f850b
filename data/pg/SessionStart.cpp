#include "data/pg/SessionStart.h"

#include "data/Messages.h"
#include "data/pg/ConnectFailure.h"
#include "data/pg/Dial.h"
#include "data/pg/LinkState.h"

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;
using messages::Quoted;

// A pooler that does not pass startup options on says so with this SQLSTATE (a protocol
// violation, which the server itself never reports to libpq's startup).
bool OptionsRefused(const Dialled& d) {
    return d.sqlState == "08P01" && d.text.find("startup parameter") != std::string::npos;
}

} // namespace

Session StartSession(LinkState& state) {
    const ServerLink& link = state.Link();
    const std::string server = Quoted(link.ServerName());
    Session session;
    for (int asked = 0;;) {
        ConnectParams params(link, state.Password(), session.startupOptions);
        Dialled d = Dial(params, DeadlineWithin(std::chrono::seconds(kConnectTimeoutSeconds), Budget::Connect),
                         link.ServerName());
        if (d.ok) {
            session.conn = d.Take();
            return session;
        }
        if (session.startupOptions && OptionsRefused(d)) {
            session.startupOptions = false;
            continue;
        }
        const std::string user = PQuser(d.conn) ? PQuser(d.conn) : "";
        if (!d.needsPassword && !d.usedPassword) {
            throw ConnectFailure(link, d, params, user);
        }
        // A password was taken and the connection still failed: only a refused password is asked
        // for again (28P01); a missing database or right is told as such.
        if (d.usedPassword && !d.sqlState.empty() && d.sqlState != "28P01") {
            throw Refusal(link, user, d.sqlState, d.text);
        }
        const bool refused = d.usedPassword;
        if (asked == 3) {
            state.ForgetPassword();
            throw EDatabaseError("Сервер " + server + " не принял пароль пользователя " + Quoted(user) +
                                     " или не пустил его к базе данных " + Quoted(link.DatabaseName()) + ".",
                                 Kind::Other);
        }
        ++asked;
        switch (state.AskPassword(user, refused)) {
        case LinkState::Asked::Given:
            break;
        case LinkState::Asked::Cancelled:
            throw EDatabaseError("Подключение к серверу " + server + " отменено: пароль не введён.", Kind::Other);
        case LinkState::Asked::NobodyToAsk:
            throw EDatabaseError("Сервер " + server + " требует пароль пользователя " + Quoted(user) +
                                     (refused ? ", а пароль из файла паролей PostgreSQL он не принял."
                                              : ", а в файле паролей PostgreSQL его нет."),
                                 Kind::Other);
        }
    }
}

} // namespace arsenal::data::pg
