/*
 * Turns the EDatabaseError an action throws into its text; other exceptions pass through.
 */
#include "TestFiles.h"

#include "data/DatabaseError.h"

namespace arsenal::test {

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return "";
}

} // namespace arsenal::test
