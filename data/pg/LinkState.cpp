/*
 * Keeps one shared state for each set of link parameters in a registry, and lends out connections
 * from it. For finds or makes the state, Lease takes an idle connection or opens one, and the
 * deleter of the lent pointer brings it back through GiveBack. Idle connections hold their state
 * while the state holds them, so DropIdle must break that ring before a state is let go. The
 * registry, the consents and the counters have no lock, so calls must not overlap across threads.
 */
#include "data/pg/LinkState.h"

#include "data/pg/PgConnection.h"

#include <map>
#include <set>

namespace arsenal::data::pg {

namespace {

// Links by their parameters; two link files that say the same share their connections. At the
// program's end the idle connections are closed (they hold their link's state).
struct States : std::map<std::string, std::shared_ptr<LinkState>> {
    ~States() {
        for (auto& [key, state] : *this) {
            state->DropIdle();
        }
    }
};

States& Registry() {
    static States states;
    return states;
}

// The links whose passwords the person agreed to send to unverified servers, by their parameters:
// kept when the links' states go with their connections, so that the question is not asked again.
std::set<std::string>& Consents() {
    static std::set<std::string> consents;
    return consents;
}

// The control characters mark where a keyword and a value end, so that "ab" with "c" and "a" with
// "bc" give different keys. The link's path is left out: only parameters count.
std::string KeyOf(const PgLink& link) {
    std::string key;
    for (const auto& [keyword, value] : link.params) {
        key += keyword + '\x1f' + value + '\x1e';
    }
    return key;
}

} // namespace

namespace {

// Lets go of the links no dataset uses, but the one with this key.
void DropUnusedBut(const std::string& key) {
    auto& states = Registry();
    for (auto it = states.begin(); it != states.end();) {
        if (it->first != key && it->second->Unused()) {
            // Must come before the erase, while the registry still holds the state; erasing alone
            // would leave the state and its idle connections keeping each other alive.
            it->second->DropIdle();
            it = states.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

void LinkState::LetUnusedGo() {
    DropUnusedBut({});
}

std::shared_ptr<LinkState> LinkState::For(const PgLink& link, PasswordPrompt prompt, ConsentPrompt consent) {
    auto& states = Registry();
    const std::string key = KeyOf(link);
    DropUnusedBut(key);
    auto found = states.find(key);
    if (found != states.end()) {
        // The path is not in the key, so a second link file may find this state; the consent
        // question should name the file opened last, and ask through the newest prompts.
        found->second->link_.path = link.path;
        found->second->prompt_ = std::move(prompt);
        found->second->consent_ = std::move(consent);
        return found->second;
    }
    std::shared_ptr<LinkState> state(new LinkState(link, std::move(prompt), std::move(consent)));
    states.emplace(key, state);
    return state;
}

void LinkState::CloseAll() {
    auto& states = Registry();
    for (auto& [key, state] : states) {
        state->DropIdle();
    }
    states.clear();
    Consents().clear();
}

LinkState::LinkState(PgLink link, PasswordPrompt prompt, ConsentPrompt consent)
    : link_(std::move(link)), prompt_(std::move(prompt)), consent_(std::move(consent)) {}

LinkState::~LinkState() = default;

void LinkState::DropIdle() {
    idle_.clear();
    // Leased connections still count on the password, so it stays until the last of them comes
    // back.
    if (leased_ == 0) {
        password_.reset();
    }
}

LinkState::Asked LinkState::AskPassword(const std::string& user, bool again) {
    // Dropped before asking, so that a cancelled prompt leaves no refused password behind.
    password_.reset();
    if (!prompt_) {
        return Asked::NobodyToAsk;
    }
    std::string prompt = again ? "Пароль не подошёл. Введите пароль" : "Введите пароль";
    prompt += " пользователя \"" + user + "\" для базы данных \"" + link_.DatabaseName() + "\" на сервере \"" +
              link_.ServerName() + "\".";
    std::optional<std::string> answer = prompt_(prompt);
    if (!answer) {
        return Asked::Cancelled;
    }
    password_ = std::make_unique<Secret>(*answer);
    // The plain copy is wiped only once the Secret has been built from it.
    Secret::Wipe(*answer);
    return Asked::Given;
}

bool LinkState::Consented() const {
    return Consents().count(KeyOf(link_)) != 0;
}

LinkState::Asked LinkState::AskConsent(const std::string& server, const std::string& user) {
    if (Consented()) {
        return Asked::Given;
    }
    if (!consent_) {
        return Asked::NobodyToAsk;
    }
    const std::string question =
        "Сервер \"" + server + "\" просит пароль пользователя \"" + user +
        "\", но программа не может проверить, что это действительно ваш сервер: ссылка \"" + link_.path +
        "\" не требует проверки его сертификата (sslmode=verify-full). Пароль может получить чужой компьютер, "
        "выдающий себя за этот сервер, а если соединение не зашифровано, — и любой, кто видит сеть.\n\n"
        "Отправить пароль этому серверу? Если ответить «Да», программа не будет больше спрашивать об этом для "
        "этой ссылки, пока она работает.";
    if (!consent_(question)) {
        return Asked::Cancelled;
    }
    Consents().insert(KeyOf(link_));
    return Asked::Given;
}

std::shared_ptr<PgConnection> LinkState::Lease() {
    std::unique_ptr<PgConnection> pq;
    while (!idle_.empty() && !pq) {
        std::unique_ptr<PgConnection> candidate = std::move(idle_.back());
        idle_.pop_back();
        // Idle connections that no longer stand are closed here, one by one as the candidate is
        // replaced or goes out of scope.
        if (candidate->Usable()) {
            pq = std::move(candidate);
        }
    }
    if (!pq) {
        pq = std::make_unique<PgConnection>(shared_from_this());
    }
    // Counted after the connection is made: if its constructor throws, nothing was leased and the
    // count stays right.
    ++leased_;
    std::shared_ptr<LinkState> self = shared_from_this();
    return std::shared_ptr<PgConnection>(pq.release(), [self](PgConnection* s) { self->GiveBack(s); });
}

void LinkState::GiveBack(PgConnection* raw) {
    std::unique_ptr<PgConnection> pq(raw);
    --leased_;
    // A state already out of the registry must not collect idle connections, since nobody would
    // come to break their hold on it.
    const bool kept = Registry().count(KeyOf(link_)) != 0;
    if (kept && idle_.size() < kMaxIdle && pq->Usable()) {
        idle_.push_back(std::move(pq));
    }
    // Closes a connection that was not kept, before the password is dropped with the last one.
    pq.reset();
    if (leased_ == 0 && idle_.empty()) {
        password_.reset();
    }
}

} // namespace arsenal::data::pg
