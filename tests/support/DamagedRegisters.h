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
    // The header names a schema format no SQLite knows.
    UnknownFormat,
    // Damage no b-tree shows, only an index against its table: the index Kontrol is counted
    // through lacks the entries of half its rows, so that the table looks shorter than it is;
    IndexLostRows,
    // that index still holds the entries of one row in fifty and of the last, which are gone;
    IndexExtraRows,
    // a row's Date_take changed on its page while an index kept the old value.
    StaleIndexValue,
    // The top page of an index of Kontrol that no read of its rows or count goes through holds
    // nothing but zero bytes: only a check of the whole file finds the damage.
    ZeroedIndexPage,
};

struct DamageCase {
    Damage damage;
    const char* name;
    // Whether a file too large for the checks at open shows it when its rows are read; an index at
    // odds with its table it shows as rows that look whole.
    bool shownByRows;
};
const std::vector<DamageCase>& DamageCases();

// The engine's register (RegisterRows::Engine) with `kontrolRows` log rows in pages of `pageSize`
// bytes, damaged; its path.
std::string MakeDamagedRegister(const TempDir& dir, Damage damage, const std::string& name = "damaged.mdb",
                                int kontrolRows = 500, int pageSize = 4096);

} // namespace arsenal::test
