// post FILE|LINK
// Opens Kontrol of the register (a file or a server link) through TADOTable, deletes the row in
// the middle (so that the keys have a gap, as in any register where a row was ever deleted), then
// posts 20 new rows one by one as a clerk does: Insert, the three fields, Post, and the new row
// read where the grid shows it. Each post is timed; the 20 rows are deleted again afterwards, so
// that runs on the same register compare. The last line:
//   rows=… post_ms_median=… post_ms_max=…
// Run it on a scratch register (mkdemo): it deletes one row for good.
#include "data/ADODataSet.h"
#include "data/ConnectionString.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPosts = 20;

// Every field of the current row as text, as the grid paints it.
size_t ReadRow(TDataSet& t) {
    size_t n = 0;
    for (int f = 0; f < t.FieldCount(); ++f) {
        n += t.Fields(f)->AsString().size();
    }
    return n;
}

std::string Taken(int post) {
    char text[40];
    std::snprintf(text, sizeof text, "2027-01-%02d %02d:%02d:00", 1 + post / 24, post % 24, post % 60);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Использование: post ФАЙЛ|ССЫЛКА\n";
        return 2;
    }
    try {
        TADOTable table;
        table.SetConnectionString(arsenal::data::BuildConnectionString(argv[1]));
        table.SetTableName("Kontrol");
        table.Open();
        const std::int64_t rows = table.RecordCount();
        table.SetRecNo(rows / 2 + 1);
        const std::string employee = table.FieldByName("ID_S")->AsString();
        const std::string gun = table.FieldByName("ID_G")->AsString();
        table.Delete();

        std::vector<double> ms;
        size_t bytes = 0;
        for (int post = 0; post < kPosts; ++post) {
            table.Insert();
            table.FieldByName("ID_S")->SetAsString(employee);
            table.FieldByName("ID_G")->SetAsString(gun);
            table.FieldByName("Date_take")->SetAsString(Taken(post));
            const Clock::time_point start = Clock::now();
            table.Post();
            bytes += ReadRow(table);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        // The posted rows away again: the last rows of the table's own order, the key's.
        for (int post = 0; post < kPosts; ++post) {
            table.Last();
            if (table.FieldByName("Date_take")->AsString().find(".2027") == std::string::npos) {
                throw std::runtime_error("the last row of Kontrol is not one this benchmark posted");
            }
            table.Delete();
        }
        if (bytes == 0) {
            throw std::runtime_error("the posted rows read back empty");
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const double median = (sorted[kPosts / 2 - 1] + sorted[kPosts / 2]) / 2;
        std::printf("rows=%lld post_ms_median=%.2f post_ms_max=%.2f\n", static_cast<long long>(rows), median,
                    sorted.back());
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        return 1;
    }
    return 0;
}
