#pragma once
// Random logs of uses and random periods for the search by period of use, on both engines: uses
// of hours, days and years, taken before and put back after the ends of months and years, still
// going on, put back before taken, with NULLs; on a file their dates in every form other tools
// store (a number, a day first, blanks, a T, a fraction of a second, an impossible day, none).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace arsenal::test {

struct RandomUse {
    int id = 0;       // ID_G, which tells the use
    std::string take; // SQL literals: NULL, a text, a number
    std::string put;
};

struct RandomPeriod {
    std::string first, last, today; // "yyyy-mm-dd"
};

// `count` uses; `anyForm`: dates in every form, else as the server keeps them (or NULL).
std::vector<RandomUse> RandomUses(std::mt19937_64& rng, int count, bool anyForm);
RandomPeriod RandomPeriodOfUse(std::mt19937_64& rng);

// How many random logs a suite searches: its own bounded number, or ARSENAL_SEARCH_LOGS for a
// long run by hand.
int RandomLogCount(int bounded);

} // namespace arsenal::test
