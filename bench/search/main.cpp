// search FILE|LINK
// Runs the query inspector's three searches on the register as the window runs them (the same
// functions): the period of use for one week, the employee name on Sotrudniki, the weapon model.
// Each is timed from the query to its count and the first screen of rows the results show, the
// best of three runs. The week is the last whole week of the log (ending a week before its last
// day taken, the day the search takes for today); a second week, in the middle of the log, shows
// a period long past. The last line:
//   rows=… period_ms=… period_found=… period_mid_ms=… period_mid_found=… name_ms=… model_ms=…
// where rows is the number of rows of Kontrol.
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/DataSource.h"
#include "data/ValueFormat.h"
#include "forms/ModelSearch.h"
#include "forms/NameSearch.h"
#include "forms/PeriodSearch.h"

#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenRows = 40;
constexpr int kRuns = 3;

// The first screen of rows, every field as text, as the results grid paints them.
size_t ReadScreen(TDataSet& t) {
    size_t bytes = 0;
    t.First();
    for (int i = 0; i < kScreenRows && !t.Eof(); ++i, t.Next()) {
        for (int f = 0; f < t.FieldCount(); ++f) {
            bytes += t.Fields(f)->AsString().size();
        }
    }
    return bytes;
}

// The best of kRuns runs of `search`, which returns the rows it found.
double BestMs(const std::function<std::int64_t()>& search, std::int64_t& found) {
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        found = search();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

QDate DayOf(const std::string& text) {
    const std::optional<arsenal::data::DateTime> dt = arsenal::data::ParseDateTime(text);
    if (!dt) {
        throw std::runtime_error("not a date: \"" + text + "\"");
    }
    return QDate(dt->year, dt->month, dt->day);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Использование: search ФАЙЛ|ССЫЛКА\n";
        return 2;
    }
    const std::string connection = arsenal::data::BuildConnectionString(argv[1]);
    try {
        TADODataSet command;
        command.SetConnectionString(connection);
        command.SetCommandText("SELECT count(*), min(Date_take), max(Date_take) FROM Kontrol");
        command.Open();
        const std::int64_t rows = std::stoll(command.Fields(0)->AsString());
        const QDate firstDay = DayOf(command.Fields(1)->AsString());
        const QDate lastDay = DayOf(command.Fields(2)->AsString());
        command.Close();

        auto period = [&](const QDate& first) {
            const arsenal::forms::Period week{first, first.addDays(6)};
            arsenal::forms::RunPeriodQuery(command, week, lastDay);
            const std::int64_t found = command.RecordCount();
            ReadScreen(command);
            return found;
        };
        std::int64_t periodFound = 0;
        std::int64_t midFound = 0;
        const QDate recent = lastDay.addDays(-13);
        const double periodMs = BestMs([&] { return period(recent); }, periodFound);
        const QDate middle = firstDay.addDays(firstDay.daysTo(lastDay) / 2);
        const double midMs = BestMs([&] { return period(middle); }, midFound);

        TADOTable employees;
        employees.SetConnectionString(connection);
        employees.SetTableName("Sotrudniki");
        employees.Open();
        TDataSource source;
        source.SetDataSet(&employees);
        arsenal::forms::NameSearch names(nullptr, &source);
        std::int64_t nameFound = 0;
        const double nameMs = BestMs(
            [&] {
                names.Search("Петров");
                const std::int64_t found = employees.RecordCount();
                ReadScreen(employees);
                names.Search("");
                return found;
            },
            nameFound);

        std::int64_t modelFound = 0;
        const double modelMs = BestMs(
            [&] {
                arsenal::forms::RunModelQuery(command, QStringLiteral("мр-71"));
                const std::int64_t found = command.RecordCount();
                ReadScreen(command);
                return found;
            },
            modelFound);
        std::printf("rows=%lld period_ms=%.1f period_found=%lld period_mid_ms=%.1f period_mid_found=%lld "
                    "name_ms=%.1f name_found=%lld model_ms=%.1f model_found=%lld\n",
                    static_cast<long long>(rows), periodMs, static_cast<long long>(periodFound), midMs,
                    static_cast<long long>(midFound), nameMs, static_cast<long long>(nameFound), modelMs,
                    static_cast<long long>(modelFound));
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        return 1;
    }
    return 0;
}
