#pragma once
// What the data tests share: the register files of the test support (the engine's rows unless a
// test names others) and the message of the error an action raises.

#include "Registers.h"

#include <functional>
#include <string>

namespace arsenal::test {

// The message of the EDatabaseError `f` throws; empty when it throws none.
std::string ErrorOf(const std::function<void()>& f);

} // namespace arsenal::test
