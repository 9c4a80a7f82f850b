// sort FILE|LINK TABLE FIELD
// Opens TABLE as the main window does, sorts it by FIELD as a click on the column's header does
// (ascending; the current row kept), and reads the first screen of rows and then the last (every
// field as text), then a screen in the middle and the thousand rows above it a screen at a time
// going up, as a clerk pages up from where a find or a jump left the grid. In the same run the engine's own client
// orders the same keys by the same field: sqlite3 with "SELECT rowid FROM TABLE ORDER BY FIELD, rowid" for a file, psql
// (FETCH_COUNT) with the table's key for a server link, NULL first. The last line:
//   rows=… sort_ms=… first_screen_ms=… last_screen_ms=… middle_screen_ms=… above_screen_ms=…
//   ref_ms=… ratio=… peak_rss_kb=…
// sort_ms is the click (the rows counted, the current row found again in the new order); ratio is
// (sort_ms + first_screen_ms + last_screen_ms) / ref_ms; peak_rss_kb is this process's.
#include "bench/engine/EngineClient.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/SqlText.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using arsenal::bench::Clock;
using arsenal::bench::MsSince;

// The rows a grid shows at once, every field read as the grid reads them.
constexpr int kScreenRows = 40;

size_t ReadScreen(TDataSet& t, std::int64_t first) {
    size_t bytes = 0;
    for (std::int64_t row = first; row < first + kScreenRows && row < t.ViewRowCount(); ++row) {
        for (int f = 0; f < t.FieldCount(); ++f) {
            bytes += t.ViewText(row, f).size();
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Использование: sort ФАЙЛ|ССЫЛКА ТАБЛИЦА ПОЛЕ\n";
        return 2;
    }
    const std::string path = argv[1];
    const std::string table = argv[2];
    const std::string field = argv[3];
    try {
        const bool server = arsenal::bench::IsServerLink(path);
        const std::string keys = arsenal::bench::KeyColumns(path, table);
        const std::string ref = "SELECT " + keys + " FROM " + arsenal::data::QuoteName(table) + " ORDER BY " +
                                arsenal::data::QuoteName(field) + (server ? " NULLS FIRST" : "") + ", " + keys;
        arsenal::bench::RunWithEngineClient(path, ref); // the pages warmed alike for both

        TADOTable t;
        t.SetConnectionString(arsenal::data::BuildConnectionString(path));
        t.SetTableName(table);
        t.Open();
        ReadScreen(t, 0);
        t.SetRecNo(t.RecordCount() / 3); // a current row to keep, as a clerk has one

        Clock::time_point start = Clock::now();
        t.SetOrder({TOrderField{field, false}});
        const double sortMs = MsSince(start);
        start = Clock::now();
        size_t bytes = ReadScreen(t, 0);
        const double firstMs = MsSince(start);
        start = Clock::now();
        t.Last();
        bytes += ReadScreen(t, t.ViewRowCount() - kScreenRows);
        const double lastMs = MsSince(start);
        const std::int64_t middle = t.ViewRowCount() / 2;
        start = Clock::now();
        bytes += ReadScreen(t, middle);
        const double middleMs = MsSince(start);
        start = Clock::now();
        for (std::int64_t row = middle - kScreenRows; row >= std::max<std::int64_t>(middle - 1000, 0);
             row -= kScreenRows) {
            bytes += ReadScreen(t, row);
        }
        const double aboveMs = MsSince(start);
        if (bytes == 0) {
            throw std::runtime_error("в таблице \"" + table + "\" нет строк");
        }

        const double refMs = arsenal::bench::RunWithEngineClient(path, ref);
        std::printf("rows=%lld sort_ms=%.0f first_screen_ms=%.0f last_screen_ms=%.0f middle_screen_ms=%.0f "
                    "above_screen_ms=%.0f ref_ms=%.0f ratio=%.2f peak_rss_kb=%ld\n",
                    static_cast<long long>(t.RecordCount()), sortMs, firstMs, lastMs, middleMs, aboveMs, refMs,
                    (sortMs + firstMs + lastMs) / refMs, arsenal::bench::PeakRssKb());
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        return 1;
    }
    return 0;
}
