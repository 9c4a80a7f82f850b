#pragma once
// The apartment of the user-interface thread: initialised once at start, before any window exists,
// and uninitialised at the end only when the initialisation succeeded.

namespace arsenal::office {

// Returns whether the apartment was initialised by this call (false when already initialised).
bool InitializeApartment();
void UninitializeApartment();
bool ApartmentInitialized();

} // namespace arsenal::office
