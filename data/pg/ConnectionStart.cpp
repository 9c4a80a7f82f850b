#include "data/pg/ConnectionStart.h"

#include "data/Messages.h"
#include "data/pg/ConnectFailure.h"
#include "data/pg/Dial.h"
#include "data/pg/HostLookup.h"
#include "data/pg/LinkState.h"

#include <algorithm>
#include <optional>

namespace arsenal::data::pg {

namespace {

using Kind = EDatabaseError::Kind;
using messages::Quoted;

// However many servers a link names, each has at least this long (within the whole) to answer.
constexpr std::chrono::seconds kLeastPerServer{2};
// A password is asked for at most this many times in one connection.
constexpr int kMostAsked = 3;

// A pooler that does not pass startup options on says so with this SQLSTATE (a protocol
// violation, which the server itself never reports to libpq's startup).
bool OptionsRefused(const Dialled& d) {
    return d.sqlState == "08P01" && d.text.find("startup parameter") != std::string::npos;
}

// The servers of a link tried in turn within one time to connect: the first that takes the login
// gives the connection; else the failure that says most is told.
class Attempts {
public:
    Attempts(LinkState& state, const ResolvedLink& resolved)
        : state_(state), resolved_(resolved), link_(state.Link()),
          deadline_(DeadlineWithin(kConnectTimeout, Budget::Connect)) {}

    StartedConnection Run() {
        const std::vector<Target>& targets = resolved_.Targets();
        // A standby is preferred by looking for one among all the servers first.
        const std::string attrs = resolved_.Param("target_session_attrs");
        const std::vector<std::string> passes = attrs == "prefer-standby" && targets.size() > 1
                                                    ? std::vector<std::string>{"standby", "any"}
                                                    : std::vector<std::string>{attrs};
        size_t left = targets.size() * passes.size();
        for (const std::string& pass : passes) {
            for (const Target& target : targets) {
                if (std::optional<StartedConnection> started = Try(target, pass, left--)) {
                    return *started;
                }
            }
        }
        throw best_ ? best_->error
                    : EDatabaseError("Сервер " + Quoted(link_.ServerName()) + " не отвечает.", Kind::Connection);
    }

private:
    WaitClock::time_point DeadlineFor(size_t left) const {
        const WaitClock::time_point now = WaitClock::now();
        const WaitClock::duration rest = std::max(WaitClock::duration::zero(), deadline_ + asking_ - now);
        const WaitClock::duration share = rest / static_cast<long>(std::max<size_t>(left, 1));
        return now + std::max(share, std::min<WaitClock::duration>(rest, kLeastPerServer));
    }

    // The person's time in a question or the password box is not the server's: it moves the time
    // to connect on.
    template <typename Ask> LinkState::Asked Asking(Ask ask) {
        const WaitClock::time_point start = WaitClock::now();
        const LinkState::Asked answer = ask();
        asking_ += WaitClock::now() - start;
        return answer;
    }

    std::optional<StartedConnection> Try(const Target& named, const std::string& attrs, size_t left) {
        const WaitClock::time_point deadline = DeadlineFor(left);
        const WaitClock::duration askedBefore = asking_;
        Target target = named;
        if (NeedsLookup(named)) {
            const LookedUp found = LookUpHost(named.host, deadline, named.name);
            if (found.end != LookedUp::End::Found) {
                Remember(NotLookedUp(link_, named, found.end == LookedUp::End::TimedOut));
                return std::nullopt;
            }
            target = WithAddresses(named, found.addresses);
        }
        for (;;) {
            const bool mayGive = target.trusted || state_.Consented();
            // libpq sends a password of PGPASSWORD or of the service's entry whenever a server
            // asks, before the program can say no.
            if (!mayGive && !resolved_.Param("password").empty()) {
                Consent(target, resolved_.Param("user"));
                continue;
            }
            ConnectParams params(resolved_, target, state_.Password(), startupOptions_, mayGive);
            if (!attrs.empty()) {
                params.Set("target_session_attrs", attrs);
            }
            Dialled d = Dial(params, deadline + (asking_ - askedBefore), target.name);
            if (d.ok) {
                return StartedConnection{d.Take(), startupOptions_};
            }
            if (startupOptions_ && OptionsRefused(d)) {
                startupOptions_ = false;
                continue;
            }
            if (OptionsRefused(d) && !resolved_.Source("options").empty()) {
                // Without the program's options libpq still sends those of PGOPTIONS or the service.
                throw PoolerRefusesOptions(link_, resolved_.Source("options"));
            }
            const std::string user = PQuser(d.conn.get()) ? PQuser(d.conn.get()) : "";
            if (d.needsPassword && !mayGive) {
                Consent(target, user);
            } else if (d.needsPassword || (d.usedPassword && d.sqlState == "28P01")) {
                AskPassword(user, d.usedPassword);
            } else if (d.usedPassword && !d.sqlState.empty()) {
                // Past the password: a missing database or right is told as such.
                throw Refusal(link_, user, d.sqlState, d.text);
            } else {
                Remember(WhyNotConnected(resolved_, target, d, params, user));
                return std::nullopt;
            }
        }
    }

    void Remember(ConnectFailure failure) {
        if (!best_ || failure.weight > best_->weight) {
            best_.emplace(std::move(failure));
        }
    }

    void Consent(const Target& target, const std::string& user) {
        switch (Asking([&] { return state_.AskConsent(target.name, user); })) {
        case LinkState::Asked::Given:
            return;
        case LinkState::Asked::Cancelled:
            throw EDatabaseError("Подключение к серверу " + Quoted(target.name) +
                                     " отменено: пароль непроверенному серверу не отправлен.",
                                 Kind::Other);
        case LinkState::Asked::NobodyToAsk:
            throw EDatabaseError("Сервер " + Quoted(target.name) + " просит пароль пользователя " + Quoted(user) +
                                     ", но его подлинность не проверена, и пароль ему не отправлен: ссылка " +
                                     Quoted(link_.path) +
                                     " не требует проверки сертификата сервера. Допишите в неё "
                                     "sslmode=verify-full (и sslrootcert= с корневым сертификатом).",
                                 Kind::Other);
        }
    }

    void AskPassword(const std::string& user, bool refused) {
        const std::string server = Quoted(link_.ServerName());
        if (asked_ == kMostAsked) {
            state_.ForgetPassword();
            throw EDatabaseError("Сервер " + server + " не принял пароль пользователя " + Quoted(user) +
                                     " или не пустил его к базе данных " + Quoted(link_.DatabaseName()) + ".",
                                 Kind::Other);
        }
        ++asked_;
        switch (Asking([&] { return state_.AskPassword(user, refused); })) {
        case LinkState::Asked::Given:
            return;
        case LinkState::Asked::Cancelled:
            throw EDatabaseError("Подключение к серверу " + server + " отменено: пароль не введён.", Kind::Other);
        case LinkState::Asked::NobodyToAsk: {
            const std::string source = resolved_.Source("password");
            throw EDatabaseError(
                "Сервер " + server + " требует пароль пользователя " + Quoted(user) +
                    (refused
                         ? ", а пароль из " + (source.empty() ? "файла паролей PostgreSQL" : source) + " он не принял."
                         : ", а в файле паролей PostgreSQL его нет."),
                Kind::Other);
        }
        }
    }

    LinkState& state_;
    const ResolvedLink& resolved_;
    const PgLink& link_;
    const WaitClock::time_point deadline_;
    WaitClock::duration asking_{}; // spent in questions to the person
    bool startupOptions_ = true;
    int asked_ = 0;
    std::optional<ConnectFailure> best_;
};

} // namespace

StartedConnection StartConnection(LinkState& state) {
    const ResolvedLink resolved(state.Link());
    CheckLinkOptions(state.Link(), resolved.Param("options"), resolved.Source("options"));
    return Attempts(state, resolved).Run();
}

} // namespace arsenal::data::pg
