#pragma once
// What the searches compare, the same on every engine. The windows' search queries use these
// through portable SQL functions that each engine gives under the same name (the SQLite engine
// registers them; a server engine writes its own SQL for them):
//
//   arsenal_fold(x)         SearchFold of x's text; NULL for NULL
//   arsenal_day(x)          StoredDay of x's text ("yyyy-mm-dd"); NULL when x is not a date
//   arsenal_contains(x, t)  1 when SearchFold(t) occurs in SearchFold(x); 1 for an empty t,
//                           0 for a NULL x (the name filter of both cursors)
//   arsenal_in_period(take, put, first, last, today)
//                           1 when the use from the date `take` to the date `put` overlaps the days
//                           `first` to `last` ("yyyy-mm-dd"): arsenal_day(take) <= last and
//                           arsenal_day(put, or today while put is NULL or empty) >= first. Each
//                           engine writes it out in its own SQL, so that the indexes of the log
//                           serve it (data/sqlite/PeriodOfUse.h, data/pg/PeriodOfUse.h).
//
// A contains test on a date field (a filter, a find) looks at the date as the grid shows it
// (ShownDate), so that «17.11.2026» finds the rows that show it, whatever form the date is stored
// in: the file's engine has arsenal_date_contains(x, t) for it, arsenal_contains on ShownDate of
// x; a server engine writes its own SQL.

#include <optional>
#include <string>
#include <string_view>

namespace arsenal::data {

// Lower case for Latin and Cyrillic letters, and ё as е (a Russian speaker writes either, so
// «Федорова» finds «Фёдорова» and the other way round); й and ё written as a letter with its
// combining mark (и + U+0306, е + U+0308, as some keyboards and programs write them) as the letter
// itself; every other character as it is.
std::string SearchFold(const std::string& text);
// The same, added to `out`: for folding many values into one buffer.
void AppendSearchFold(std::string_view text, std::string& out);

// The day of a date stored as text in any form the grid shows as a date ("29.02.2024",
// "2024-02-29 00:00:00", ...), as "yyyy-mm-dd"; nullopt for anything else.
std::optional<std::string> StoredDay(const std::string& text);

// A date stored as text in any form the grid shows as a date, in the form the grid shows it
// ("17.11.2026", "17.11.2026 08:00:00"); any other text as it is.
std::string ShownDate(const std::string& text);
// The same, added to `out`.
void AppendShownDate(std::string_view text, std::string& out);

// A text that is a whole date, or a date and time, as the grid shows one ("14.12.2026",
// "14.12.2026 03:45:00"): the dates shown holding it are that day's, or that moment's, which an
// engine whose dates are typed finds by a range its index serves. `iso` is the day
// ("yyyy-mm-dd") or the moment ("yyyy-mm-dd hh:mm:ss"); a moment at midnight is shown as the day
// alone, so none holds it (`none`). nullopt for any other text.
struct ShownDateMatch {
    enum Kind { Day, Moment, None } kind;
    std::string iso;
};
std::optional<ShownDateMatch> WholeShownDate(const std::string& text);

} // namespace arsenal::data
