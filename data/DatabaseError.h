#pragma once
// The one error type of the dataset layer and the engine; its message is UTF-8 text for the user.

#include <stdexcept>
#include <string>

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};
