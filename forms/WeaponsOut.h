#pragma once
// Weapons out now: a row of the log (any rows with the fields Date_take and Date_put, the log
// itself or a search's result) whose Date_put is empty is a weapon taken and not back yet, drawn
// on a pale yellow ground; one taken more than 24 hours ago by the computer's clock is overdue,
// drawn on a pale red ground. Its tip says since when and for how long: "выдано 17.11.2026 08:00,
// 26 ч назад".

#include <QDateTime>

#include <functional>
#include <memory>

class TDBGrid;

namespace arsenal::ui {
class RowMarker;
}

namespace arsenal::forms {

inline constexpr char kTakenField[] = "Date_take";
inline constexpr char kReturnedField[] = "Date_put";
// Out for longer than this is overdue.
inline constexpr qint64 kOverdueSeconds = 24 * 60 * 60;

// The marker, with the clock it reads the time from (the computer's, unless a test gives one).
std::shared_ptr<const arsenal::ui::RowMarker> MakeWeaponsOutMarker(std::function<QDateTime()> now = {});

// The grids of the windows draw the weapons out so, by the windows' clock.
void MarkWeaponsOut(TDBGrid* grid);
// The windows' clock: the computer's, unless a test sets one (empty: the computer's again).
void SetWeaponsOutClock(std::function<QDateTime()> now);

// "26 ч", "40 мин", "3 сут 2 ч": how long since `from`, at `now`.
QString DescribeAge(const QDateTime& from, const QDateTime& now);

} // namespace arsenal::forms
