#pragma once
// The database error an action raises, for tests that look at its kind and its message.

#include "data/DatabaseError.h"

#include <functional>
#include <optional>

namespace arsenal::test {

// The error `action` raised; nullopt when it raised none.
inline std::optional<EDatabaseError> ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace arsenal::test
