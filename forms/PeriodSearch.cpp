#include "forms/PeriodSearch.h"

#include "data/ADODataSet.h"
#include "data/DateInput.h"
#include "ui/Dialogs.h"

namespace arsenal::forms {

namespace {

// A date may be stored in any text form the grid shows as a date ("2024-03-01 08:00:00",
// "01.03.2024"); arsenal_in_period, a portable function every engine gives (data/SearchText.h),
// reads each as its day, so that a use that ends on the first day of the period counts whatever
// its hour, and a log row without Date_put (or with an empty one) is a weapon still out: in use
// until today. Each engine writes it so that the log's indexes serve it. The rows come by day
// taken, then as stored (by the hour where the form is the same).
const char* const kPeriodQuery = "SELECT * FROM Kontrol"
                                 " WHERE arsenal_in_period(Date_take, Date_put, :first, :last, :today)"
                                 " ORDER BY arsenal_day(Date_take), Date_take";

QString Storage(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Display(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// The forms a day of the period may be typed in (a date field's, without the time).
const char* const kDayForms =
    "31.12.2026, 31.12.26, 1.2.2026, 31/12/2026, 31,12,2026, 31\u00a012\u00a02026 или 2026-12-31";

// What the box of the first or the last day says of a text that is no day; which = "первый" or
// "последний". Empty when the text is a day.
QString DayRefusal(const QString& typed, const QString& which) {
    if (typed.trimmed().isEmpty()) {
        return QStringLiteral("Не указан %1 день периода: введите дату, например 01.03.2024.").arg(which);
    }
    if (!ParseDay(typed).isValid()) {
        return QStringLiteral("«%1» — не дата: введите %2 день периода так: %3.")
            .arg(typed.trimmed(), which, QString::fromUtf8(kDayForms));
    }
    return {};
}

} // namespace

QDate ParseDay(const QString& text) {
    const std::optional<data::DateTime> typed = data::ParseTypedDateTime(text.toStdString());
    return typed ? QDate(typed->year, typed->month, typed->day) : QDate();
}

std::optional<Period> AskPeriod(const QDate& today) {
    ui::Dialogs& dialogs = ui::CurrentDialogs();
    const QString caption = QStringLiteral("Запрос");
    const QString format = QStringLiteral("дд.мм.гггг");

    // Each box takes only a day: a mistyped one is corrected in its box, and Cancel (or Escape) in
    // either ends the search.
    const std::optional<QString> firstText =
        dialogs.AskText(caption, QStringLiteral("Введите первый день периода (%1)").arg(format), QString(),
                        [](const QString& text) { return DayRefusal(text, QStringLiteral("первый")); });
    const QDate first = firstText ? ParseDay(*firstText) : QDate();
    if (!first.isValid()) {
        return std::nullopt;
    }
    const std::optional<QString> lastText =
        dialogs.AskText(caption, QStringLiteral("Введите последний день периода (%1; пусто — по сегодня)").arg(format),
                        QString(), [&](const QString& text) {
                            const QDate last = text.trimmed().isEmpty() ? today : ParseDay(text);
                            if (!last.isValid()) {
                                return DayRefusal(text, QStringLiteral("последний"));
                            }
                            if (last < first) {
                                return QStringLiteral("Период задан неверно: последний день %1 раньше первого %2.")
                                    .arg(Display(last), Display(first));
                            }
                            return QString();
                        });
    if (!lastText) {
        return std::nullopt;
    }
    const QDate last = lastText->trimmed().isEmpty() ? today : ParseDay(*lastText);
    if (!last.isValid() || last < first) {
        return std::nullopt;
    }
    return Period{first, last};
}

void RunPeriodQuery(TADODataSet& dataSet, const Period& period, const QDate& today) {
    dataSet.SetActive(false);
    dataSet.SetCommandText(kPeriodQuery);
    dataSet.Parameters().ParamByName("first").SetValue(Storage(period.first).toStdString());
    dataSet.Parameters().ParamByName("last").SetValue(Storage(period.last).toStdString());
    dataSet.Parameters().ParamByName("today").SetValue(Storage(today).toStdString());
    dataSet.SetActive(true);
}

QString DescribePeriod(const Period& period) {
    return QStringLiteral("с %1 по %2").arg(Display(period.first), Display(period.last));
}

} // namespace arsenal::forms
