#pragma once
// A password held only in memory, wiped when it goes; never written anywhere or shown.

#include "data/ProtectSecrets.h"

#include <string.h>
#include <string>

namespace arsenal::data::pg {

class Secret {
public:
    explicit Secret(std::string value) : value_(std::move(value)) { ProtectSecrets(); }
    ~Secret() { Wipe(value_); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const std::string& Value() const { return value_; }

    // Overwrites the characters of a string that held a secret.
    static void Wipe(std::string& s) {
        if (!s.empty()) {
            ::explicit_bzero(s.data(), s.size());
        }
        s.clear();
    }

private:
    std::string value_;
};

} // namespace arsenal::data::pg
