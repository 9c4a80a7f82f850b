#pragma once
// The search by period of use: the Kontrol rows whose use (Date_take to Date_put, or to today
// while the weapon is still out) overlaps the period asked, on the command dataset.

#include <QDate>
#include <QString>

#include <optional>

class TADODataSet;

namespace arsenal::forms {

struct Period {
    QDate first;
    QDate last;
};

// The day of a date typed in any form a date field takes (data/DateInput.h; a time after it is
// ignored); an invalid date for anything else, including a day that is not in the calendar.
QDate ParseDay(const QString& text);

// Asks for the first and the last day with two input boxes; an empty last day is `today`. Each
// box refuses a text that is no day, and the last one a day before the first, saying why, and
// stays open for the text to be corrected; Cancel in the first box gives nothing.
std::optional<Period> AskPeriod(const QDate& today);

// Closes the dataset, sets the query with the days as bound parameters and opens it.
void RunPeriodQuery(TADODataSet& dataSet, const Period& period, const QDate& today);

// "с 01.03.2024 по 10.03.2024"
QString DescribePeriod(const Period& period);

} // namespace arsenal::forms
