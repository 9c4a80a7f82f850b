/*
 * Keeps a per-thread flag, not a count: repeated initialization returns false, and a single
 * uninitialize clears it.
 */
#include "office/Apartment.h"

namespace arsenal::office {
namespace {
thread_local bool initialized = false;
}

bool InitializeApartment() {
    if (initialized) {
        return false;
    }
    initialized = true;
    return true;
}

void UninitializeApartment() {
    initialized = false;
}

bool ApartmentInitialized() {
    return initialized;
}

} // namespace arsenal::office
