#pragma once
// What the connections of one link share while the program runs: the link, the password once it
// was asked for (only in memory, only while a connection of the link lives, wiped when the last
// goes), the way to ask for it, and the connections no dataset uses at the moment, kept so that
// switching tables neither connects again nor asks again. Opening another link lets the idle
// connections of the others go, and with them their passwords.

#include "data/pg/PgLink.h"
#include "data/pg/Secret.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace arsenal::data::pg {

class PgConnection;

using PasswordPrompt = std::function<std::optional<std::string>(const std::string& prompt)>;
// Asks a yes-or-no question; true for yes.
using ConsentPrompt = std::function<bool(const std::string& question)>;

class LinkState : public std::enable_shared_from_this<LinkState> {
public:
    // The state of a link with these parameters (the same one for every dataset that opens it).
    // `consent` asks whether a password may go to a server that cannot be told from an impostor.
    static std::shared_ptr<LinkState> For(const PgLink& link, PasswordPrompt prompt, ConsentPrompt consent = {});
    // Lets every idle connection go and forgets every password and every yes to sending one: the
    // program's end.
    static void CloseAll();
    // Lets go of the links no dataset uses now, their idle connections and their passwords: the
    // person has moved from the server to a file.
    static void LetUnusedGo();

    ~LinkState();

    const PgLink& Link() const { return link_; }
    const Secret* Password() const { return password_.get(); }

    enum class Asked { Given, Cancelled, NobodyToAsk };
    // Asks for the password of `user` (`again` after the server refused the last one).
    Asked AskPassword(const std::string& user, bool again);
    void ForgetPassword() { password_.reset(); }

    // Whether the person agreed that passwords of this link may go to its servers though their
    // certificates are not checked; asked until the answer is yes, which holds for links with
    // these parameters until CloseAll (NobodyToAsk without a prompt).
    bool Consented() const;
    Asked AskConsent(const std::string& server, const std::string& user);

    // A connection of the link for one dataset: an idle one that still stands, else a new one
    // (which may ask for the password). It comes back to the idle ones when the last holder lets
    // it go.
    std::shared_ptr<PgConnection> Lease();
    // Lets the idle connections go (and the password, when no connection is leased).
    void DropIdle();

    // No dataset holds a connection of the link.
    bool Unused() const { return leased_ == 0; }

    static constexpr size_t kMaxIdle = 2;

private:
    LinkState(PgLink link, PasswordPrompt prompt, ConsentPrompt consent);
    void GiveBack(PgConnection* pq);

    PgLink link_;
    PasswordPrompt prompt_;
    ConsentPrompt consent_;
    std::unique_ptr<Secret> password_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    int leased_ = 0;
};

} // namespace arsenal::data::pg
