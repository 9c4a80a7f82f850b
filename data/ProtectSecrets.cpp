/*
 * Applies both process settings once: the static's initialiser runs on the first call, even when
 * several threads arrive together.
 */
#include "data/ProtectSecrets.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace arsenal::data {

void ProtectSecrets() {
    static const bool done = [] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
        return true;
    }();
    (void)done;
}

} // namespace arsenal::data
