/*
 * Decides whether a dataset row gets a coloured ground and what its tip says. Mark finds the two
 * date fields by name, parses the text of the taken date and measures its age against a clock;
 * DescribeAge words that age. The windows' grids share one marker, which consults the windows'
 * clock anew for each row it dates.
 */
#include "forms/WeaponsOut.h"

#include "core/Text.h"
#include "data/DataSet.h"
#include "data/ValueFormat.h"
#include "ui/db/DBGrid.h"
#include "ui/db/DBGridRowMarks.h"

#include <algorithm>

namespace arsenal::forms {

namespace {

std::function<QDateTime()> windowsClock;

const QColor kOut(0xff, 0xf1, 0xb8);     // pale yellow: taken, not back
const QColor kOverdue(0xff, 0xc9, 0xc9); // pale red: not back for more than a day

// The result is in local time, as currentDateTime is, so the two can be compared. Text that does
// not parse gives nullopt, which Mark reports as a date not recorded.
std::optional<QDateTime> Taken(const std::string& text) {
    const std::optional<arsenal::data::DateTime> dt = arsenal::data::ParseDateTime(text);
    if (!dt) {
        return std::nullopt;
    }
    return QDateTime(QDate(dt->year, dt->month, dt->day), QTime(dt->hour, dt->minute, dt->second));
}

class WeaponsOutMarker : public arsenal::ui::RowMarker {
public:
    explicit WeaponsOutMarker(std::function<QDateTime()> now) : now_(std::move(now)) {}

    std::optional<arsenal::ui::RowMark> Mark(const TDataSet& ds, std::int64_t row) const override {
        const TField* taken = ds.FindField(kTakenField);
        const TField* returned = ds.FindField(kReturnedField);
        // A dataset lacking either field is left unmarked. Any non-blank text in Date_put counts
        // as returned, even if it is not a date.
        if (!taken || !returned || !arsenal::TrimBlanks(ds.ViewText(row, returned->Index())).empty()) {
            return std::nullopt;
        }
        const std::string takenText = ds.ViewText(row, taken->Index());
        const std::optional<QDateTime> since = Taken(takenText);
        if (!since) {
            // Out, and nobody wrote since when.
            return arsenal::ui::RowMark{kOut, QStringLiteral("выдано, дата выдачи не записана")};
        }
        const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
        const QString when = since->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        const qint64 seconds = since->secsTo(now);
        if (seconds < 0) {
            return arsenal::ui::RowMark{kOut, QStringLiteral("выдано %1 — позже, чем сейчас").arg(when)};
        }
        // The limit itself is not overdue: 86400 seconds stays yellow and 86401 turns red, though
        // the tip says 24 ч for both.
        const bool overdue = seconds > kOverdueSeconds;
        QString tip = QStringLiteral("выдано %1, %2 назад").arg(when, DescribeAge(*since, now));
        if (overdue) {
            tip += QStringLiteral(" — больше суток, не сдано");
        }
        return arsenal::ui::RowMark{overdue ? kOverdue : kOut, tip};
    }

private:
    std::function<QDateTime()> now_;
};

} // namespace

// Units are cut, not rounded: 59 min 59 s gives 59 мин, 71 h 59 min gives 71 ч, and 74 h gives 3
// сут 2 ч. A start later than now gives 0 мин.
QString DescribeAge(const QDateTime& from, const QDateTime& now) {
    const qint64 minutes = std::max<qint64>(0, from.secsTo(now) / 60);
    if (minutes < 60) {
        return QStringLiteral("%1 мин").arg(minutes);
    }
    const qint64 hours = minutes / 60;
    if (hours < 72) {
        return QStringLiteral("%1 ч").arg(hours);
    }
    return QStringLiteral("%1 сут %2 ч").arg(hours / 24).arg(hours % 24);
}

std::shared_ptr<const arsenal::ui::RowMarker> MakeWeaponsOutMarker(std::function<QDateTime()> now) {
    return std::make_shared<WeaponsOutMarker>(std::move(now));
}

void SetWeaponsOutClock(std::function<QDateTime()> now) {
    windowsClock = std::move(now);
}

void MarkWeaponsOut(TDBGrid* grid) {
    // The lambda reads windowsClock at each call instead of copying it, so a clock set later also
    // reaches grids already marked.
    static const std::shared_ptr<const arsenal::ui::RowMarker> marker =
        MakeWeaponsOutMarker([] { return windowsClock ? windowsClock() : QDateTime::currentDateTime(); });
    grid->SetRowMarker(marker);
}

} // namespace arsenal::forms
