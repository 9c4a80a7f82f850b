#pragma once
// The database error an action raises, for tests that look at its kind or only at its message.

#include "data/DatabaseError.h"

#include <functional>
#include <optional>
#include <string>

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

// Its message; empty when it raised none.
inline std::string ErrorMessage(const std::function<void()>& action) {
    const std::optional<EDatabaseError> error = ErrorOf(action);
    return error ? error->what() : std::string();
}

} // namespace arsenal::test
