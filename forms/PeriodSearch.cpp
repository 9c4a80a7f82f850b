#include "forms/PeriodSearch.h"

#include "data/ADODataSet.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QRegularExpression>

namespace arsenal::forms {

namespace {

// Dates are stored as "yyyy-mm-dd hh:mm:ss"; date() drops the time so that a use that ends on
// the first day of the period counts whatever its hour. A log row without Date_put (or with
// an empty one) is a weapon still out: in use until today. Written so that a file and a server
// read it alike: Date_put is compared with '' as text, since on a server it is a timestamp.
const char* const kPeriodQuery = "SELECT * FROM Kontrol"
                                 " WHERE date(Date_take) <= :last"
                                 " AND date(coalesce(nullif(CAST(Date_put AS TEXT), ''), :today)) >= :first"
                                 " ORDER BY Date_take";

const char* const kDayFormat = "дд.мм.гггг";

QString Storage(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Display(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

void Explain(const QString& text) {
    const QString caption = Application ? Application->Title() : QString();
    ui::CurrentDialogs().ShowMessage(caption, text, ui::MsgIcon::Warning);
}

// The day typed into one of the two boxes; which = "первый" or "последний".
std::optional<QDate> ReadDay(const QString& typed, const QString& which) {
    const QString format = QString::fromUtf8(kDayFormat);
    if (typed.trimmed().isEmpty()) {
        Explain(QStringLiteral("Не указан %1 день периода: введите дату в виде %2, например 01.03.2024.")
                    .arg(which, format));
        return std::nullopt;
    }
    const QDate day = ParseDay(typed);
    if (!day.isValid()) {
        Explain(QStringLiteral("«%1» — не дата: введите %2 день периода в виде %3, например 01.03.2024.")
                    .arg(typed.trimmed(), which, format));
        return std::nullopt;
    }
    return day;
}

} // namespace

QDate ParseDay(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return QDate();
    }
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

std::optional<Period> AskPeriod(const QDate& today) {
    ui::Dialogs& dialogs = ui::CurrentDialogs();
    const QString format = QString::fromUtf8(kDayFormat);
    const QString caption = QStringLiteral("Запрос");

    const QString firstText =
        dialogs.InputBox(caption, QStringLiteral("Введите первый день периода (%1)").arg(format), QString());
    const std::optional<QDate> first = ReadDay(firstText, QStringLiteral("первый"));
    if (!first) {
        return std::nullopt;
    }
    const QString lastText = dialogs.InputBox(
        caption, QStringLiteral("Введите последний день периода (%1; пусто — по сегодня)").arg(format), QString());
    std::optional<QDate> last = today;
    if (!lastText.trimmed().isEmpty()) {
        last = ReadDay(lastText, QStringLiteral("последний"));
        if (!last) {
            return std::nullopt;
        }
    }
    if (*last < *first) {
        Explain(QStringLiteral("Период задан неверно: последний день %1 раньше первого %2.")
                    .arg(Display(*last), Display(*first)));
        return std::nullopt;
    }
    return Period{*first, *last};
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
