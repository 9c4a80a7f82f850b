#pragma once
// What a connection to the server is made with (PgConnection) and what the failure analysis of
// a connection that could not be made tries again with (ConnectFailure).

#include "data/pg/ConnectionSettings.h"
#include "data/pg/PgLink.h"
#include "data/pg/ResolvedLink.h"
#include "data/pg/Secret.h"

#include <string>
#include <vector>

namespace arsenal::data::pg {

// Where libpq looks for a password file that is not to be read: nothing is there.
inline constexpr const char* kNoPasswordFile = "/nonexistent/arsenal-no-password-file";
// Where Debian's libpq finds the server when a link names no host.
inline constexpr const char* kDefaultSocketFolder = "/var/run/postgresql";

// The parameters a connection to one of a link's servers is made with: the link's, that server
// alone, then the connection settings every statement relies on as startup options (unless the
// server refuses them: a pooler) with the link's own options after them. A password, the one
// asked or libpq's password file, goes only where `withPassword` says.
class ConnectParams {
public:
    ConnectParams(const ResolvedLink& link, const Target& target, const Secret* password, bool startupOptions,
                  bool withPassword) {
        for (const auto& [key, value] : link.Link().params) {
            if (key != "options" && key != "client_encoding" && key != "password" && key != "host" &&
                key != "hostaddr" && key != "port") {
                Add(key, value);
            }
        }
        Add("host", target.host.empty() && target.hostaddr.empty() ? kDefaultSocketFolder : target.host);
        if (!target.hostaddr.empty()) {
            Add("hostaddr", target.hostaddr);
        }
        if (!target.port.empty()) {
            Add("port", target.port);
        }
        if (startupOptions) {
            Add("options", StartupOptions(link.Param("options")));
        }
        Add("client_encoding", "UTF8");
        Add("fallback_application_name", "arsenal");
        if (!withPassword) {
            Set("passfile", kNoPasswordFile);
        } else if (password) {
            Add("password", password->Value());
        }
    }
    ~ConnectParams() {
        for (std::string& v : values_) {
            Secret::Wipe(v);
        }
    }
    ConnectParams(const ConnectParams&) = default;

    void Set(const std::string& key, const std::string& value) {
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == key) {
                values_[i] = value;
                return;
            }
        }
        Add(key, value);
    }
    // Both arrays end with a null, as libpq wants; valid until the next change.
    const char* const* Keys() {
        Refresh();
        return k_.data();
    }
    const char* const* Values() { return v_.data(); }

private:
    void Add(const std::string& key, const std::string& value) {
        keys_.push_back(key);
        values_.push_back(value);
    }
    void Refresh() {
        k_.clear();
        v_.clear();
        for (size_t i = 0; i < keys_.size(); ++i) {
            k_.push_back(keys_[i].c_str());
            v_.push_back(values_[i].c_str());
        }
        k_.push_back(nullptr);
        v_.push_back(nullptr);
    }
    std::vector<std::string> keys_, values_;
    std::vector<const char*> k_, v_;
};

} // namespace arsenal::data::pg
