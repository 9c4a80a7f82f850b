/*
 * Builds random test data as SQL literals and day strings, with its own calendar arithmetic
 * instead of the time library. Moments are whole seconds since 1970, split into days and a time of
 * day, and turned into text only at the end. Random choices are drawn from the caller's generator,
 * so adding, removing or reordering a draw changes what a given seed yields from there on.
 */
#include "RandomUses.h"

#include <cstdio>
#include <cstdlib>

namespace arsenal::test {

namespace {

// Days since 1970-01-01 and back (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // The year is counted from March, which puts the leap day last. For 2018-01-01 y becomes 2017,
    // era 5, yoe 17, doy 306 and doe 6515, giving day 17532.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    // Division truncates toward zero, so a negative z is shifted first to round down to its own
    // 400-year era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0: doy 306 gives mp 10, hence January, and d = 306 - 306 + 1 = 1.
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::string Day(std::int64_t days) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
    return out;
}

// A moment in seconds since 1970 as a literal in one of the forms dates are found stored in.
std::string Stored(std::mt19937_64& rng, std::int64_t at, bool anyForm) {
    const std::int64_t days = at / 86400;
    // Needs a moment not before 1970, since a negative remainder would give a negative time.
    const int secs = static_cast<int>(at % 86400);
    int y = 0, m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    const int hh = secs / 3600, mi = secs / 60 % 60, ss = secs % 60;
    char out[64];
    // Without anyForm nothing is drawn and form 0 picks the full date and time.
    const int form = anyForm ? static_cast<int>(rng() % 100) : 0;
    // The bounds are cumulative percentages: 55 in 100 take this form, the next 6 a bare date.
    // Quotes belong to the literal.
    if (form < 55) {
        std::snprintf(out, sizeof out, "'%04d-%02d-%02d %02d:%02d:%02d'", y, m, d, hh, mi, ss);
    } else if (form < 61) {
        std::snprintf(out, sizeof out, "'%04d-%02d-%02d'", y, m, d);
    } else if (form < 66) {
        std::snprintf(out, sizeof out, "'%04d-%02d-%02dT%02d:%02d'", y, m, d, hh, mi);
    } else if (form < 71) {
        std::snprintf(out, sizeof out, "'%02d.%02d.%04d'", d, m, y);
    } else if (form < 76) {
        std::snprintf(out, sizeof out, "'%d.%d.%04d %02d:%02d'", d, m, y, hh, mi);
    } else if (form < 79) {
        std::snprintf(out, sizeof out, "' %04d-%02d-%02d '", y, m, d);
    } else if (form < 83) {
        // An Access date: days since 30.12.1899 and the time as the fraction.
        std::snprintf(out, sizeof out, "%.4f", static_cast<double>(days + 25569) + secs / 86400.0);
    } else if (form < 87) {
        std::snprintf(out, sizeof out, "'%04d-%02d-%02d %02d:%02d:%02d.250'", y, m, d, hh, mi, ss);
    } else if (form < 89) {
        std::snprintf(out, sizeof out, "'%04d-%02d-30 %02d:00:00'", y, 2, hh); // no such day
    } else if (form < 91) {
        std::snprintf(out, sizeof out, "'%04d-%d-%d %02d:%02d'", y, m, d, hh, mi);
    } else if (form < 93) {
        return "'не записано'";
    } else if (form < 96) {
        return "''";
    } else {
        return "NULL";
    }
    return out;
}

} // namespace

std::vector<RandomUse> RandomUses(std::mt19937_64& rng, int count, bool anyForm) {
    const std::int64_t from = DaysFromCivil(2018, 1, 1) * 86400;
    const std::int64_t span = (DaysFromCivil(2027, 1, 1) * 86400) - from;
    std::vector<RandomUse> uses;
    for (int i = 1; i <= count; ++i) {
        const std::int64_t take = from + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(span));
        std::int64_t length = 0;
        switch (rng() % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            length = static_cast<std::int64_t>(rng() % (14 * 3600)); // a shift
            break;
        case 4:
        case 5:
        case 6:
            length = static_cast<std::int64_t>(rng() % (45 * 86400)); // across the end of a month
            break;
        case 7:
            length = static_cast<std::int64_t>(rng() % (900 * 86400)); // across years
            break;
        case 8:
            length = -static_cast<std::int64_t>(rng() % (40 * 86400)); // put back before taken
            break;
        default:
            // -1 is a mark, not a duration; it is tested below when put is written.
            length = -1; // still going on
        }
        RandomUse use;
        use.id = i;
        use.take = rng() % 40 == 0 ? "NULL" : Stored(rng, take, anyForm);
        // Put is reckoned from the drawn moment even when take was written as NULL.
        use.put = length == -1 ? (anyForm && rng() % 3 == 0 ? "''" : "NULL") : Stored(rng, take + length, anyForm);
        uses.push_back(use);
    }
    return uses;
}

RandomPeriod RandomPeriodOfUse(std::mt19937_64& rng) {
    const std::int64_t from = DaysFromCivil(2017, 12, 1);
    const std::int64_t first = from + static_cast<std::int64_t>(rng() % (DaysFromCivil(2027, 2, 1) - from));
    const std::int64_t lengths[] = {0, 1, 6, 30, 45, 400};
    // The + 1 makes the full length reachable and keeps length 0 from dividing by zero.
    const std::int64_t last = first + static_cast<std::int64_t>(rng() % (lengths[rng() % 6] + 1));
    // Today falls from 40 days before first to 39 days after last, so it may lie before, inside or
    // after the period.
    const std::int64_t today = first - 40 + static_cast<std::int64_t>(rng() % (last - first + 80));
    return {Day(first), Day(last), Day(today)};
}

int RandomLogCount(int bounded) {
    const char* logs = std::getenv("ARSENAL_SEARCH_LOGS");
    // A value that is set but not numeric gives 0, not the bounded number.
    return logs ? std::atoi(logs) : bounded;
}

} // namespace arsenal::test
