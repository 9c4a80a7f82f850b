#pragma once
// The embedded engine's entries for the opener (data/Engines.h): an SQLite 3 file, read and
// written as its permissions allow; an Access file (Jet 3, Jet 4, ACE), read through the Access
// reader into an in-memory copy, read only.

#include "data/Engines.h"

namespace arsenal::data::sqlite {

EngineEntry SqliteFileEngine();
EngineEntry AccessFileEngine();

} // namespace arsenal::data::sqlite
