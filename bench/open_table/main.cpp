// open_table FILE TABLE
// Opens the table through TADOTable, reads every field of the first 40 rows as text, then goes to
// the last row and reads the 40 rows before it. The last line gives the figures:
//   open_ms=… first_screen_ms=… last_screen_ms=… total_ms=… peak_rss_kb=…
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

constexpr int kScreenRows = 40;

// Keeps the reads from being optimised away.
size_t ReadRow(TDataSet& t) {
    size_t n = 0;
    for (int f = 0; f < t.FieldCount(); ++f) {
        n += t.Fields(f)->AsString().size();
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    Clock::time_point start = Clock::now();
    if (argc != 3) {
        std::cerr << "Использование: open_table ФАЙЛ ТАБЛИЦА\n";
        return 2;
    }
    size_t bytes = 0;
    Clock::time_point opened, first, last;
    try {
        TADOTable table;
        table.SetConnectionString(arsenal::data::BuildConnectionString(argv[1]));
        table.SetTableName(argv[2]);
        table.Open();
        opened = Clock::now();
        for (int i = 0; i < kScreenRows && !table.Eof(); ++i, table.Next()) {
            bytes += ReadRow(table);
        }
        first = Clock::now();
        table.Last();
        table.MoveBy(-(kScreenRows - 1));
        for (int i = 0; i < kScreenRows && !table.Eof(); ++i, table.Next()) {
            bytes += ReadRow(table);
        }
        last = Clock::now();
        std::cout << "rows=" << table.RecordCount() << " fields=" << table.FieldCount() << " text_bytes=" << bytes
                  << "\n";
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        return 1;
    }
    Clock::time_point end = Clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("open_ms=%.1f first_screen_ms=%.1f last_screen_ms=%.1f total_ms=%.1f peak_rss_kb=%ld\n",
                Ms(start, opened), Ms(opened, first), Ms(first, last), Ms(start, end), usage.ru_maxrss);
    return 0;
}
