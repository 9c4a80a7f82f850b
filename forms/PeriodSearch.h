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

// A day typed as dd.mm.yyyy (leading zeros may be left out, blanks around are ignored); an
// invalid date for anything else, including a day that is not in the calendar.
QDate ParseDay(const QString& text);

// Asks for the first and the last day with two input boxes; an empty last day is `today`.
// A day that does not parse, or an end before the start, is explained in a message box and
// gives nothing.
std::optional<Period> AskPeriod(const QDate& today);

// Closes the dataset, sets the query with the days as bound parameters and opens it.
void RunPeriodQuery(TADODataSet& dataSet, const Period& period, const QDate& today);

// "с 01.03.2024 по 10.03.2024"
QString DescribePeriod(const Period& period);

} // namespace arsenal::forms
