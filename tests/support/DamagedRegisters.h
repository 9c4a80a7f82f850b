#pragma once
// Registers damaged the ways a disk or a careless copy damages a file, in the pages of the log
// table Kontrol, which holds enough rows to span several pages and is counted through an index (so
// that its count still says every row is there).

#include "TestSupport.h"

#include <string>
#include <vector>

namespace arsenal::test {

enum class Damage {
    CutShort,     // the file ends half way through its last page
    SwappedPages, // the table's top page and one of the pages below it trade places
    ZeroedPage,   // a page of the table's rows holds nothing but zero bytes
    // The top page of an index of Kontrol that no read of its rows or count goes through holds
    // nothing but zero bytes: only a check of the whole file finds the damage (not in DamageCases).
    ZeroedIndexPage,
};

struct DamageCase {
    Damage damage;
    const char* name;
};
const std::vector<DamageCase>& DamageCases();

// The engine's register (RegisterRows::Engine) with `kontrolRows` log rows in pages of `pageSize`
// bytes, damaged; its path.
std::string MakeDamagedRegister(const TempDir& dir, Damage damage, const std::string& name = "damaged.mdb",
                                int kontrolRows = 500, int pageSize = 4096);

} // namespace arsenal::test
