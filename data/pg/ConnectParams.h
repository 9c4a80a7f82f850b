#pragma once
// What a connection to the server is made with (PgConnection) and what the failure analysis of
// a connection that could not be made tries again with (ConnectFailure).

#include "data/pg/PgConnection.h"
#include "data/pg/Secret.h"
#include "data/pg/ServerLink.h"
#include "data/pg/SessionSettings.h"

#include <string>
#include <vector>

namespace arsenal::data::pg {

// The parameters a connection is made with: the link's, then the connection settings every
// statement relies on as startup options (unless the server refuses them: a pooler), the link's own
// options after them.
class ConnectParams {
public:
    ConnectParams(const ServerLink& link, const Secret* password, bool startupOptions = true) {
        std::string linkOptions;
        bool timeout = false;
        for (const auto& [key, value] : link.params) {
            if (key == "options") {
                linkOptions = value;
            } else if (key == "client_encoding" || key == "password") {
                continue;
            } else {
                timeout = timeout || key == "connect_timeout";
                Add(key, value);
            }
        }
        if (!timeout) {
            Add("connect_timeout", std::to_string(kConnectTimeoutSeconds));
        }
        if (startupOptions) {
            Add("options", StartupOptions(linkOptions));
        }
        Add("client_encoding", "UTF8");
        Add("fallback_application_name", "arsenal");
        if (password) {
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
