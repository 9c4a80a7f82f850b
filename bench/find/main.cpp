// find FILE|LINK TABLE FIELD [TEXT]
// Opens TABLE as the main window does and finds, from the first row, the next row whose FIELD
// contains TEXT, as Ctrl+F in the grid does (case and ё ignored; a date as the grid shows it),
// the found row made current. TEXT is by default what FIELD shows in the row ten before the last,
// so that the first match lies near the end. In the same run the engine's own client searches the
// same rows for the same value, stored form, in the table's own order: sqlite3 with LIKE for a
// file, psql for a server link. The last line:
//   rows=… found_recno=… find_ms=… ref_ms=… ratio=… peak_rss_kb=…
#include "bench/engine/EngineClient.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/SqlText.h"
#include "data/ValueFormat.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using arsenal::bench::Clock;
using arsenal::bench::MsSince;

// The text as the field stores it, quoted for a LIKE that finds it anywhere in the value.
std::string StoredPattern(const TField& field, const std::string& shown) {
    std::string stored = shown;
    if (field.DataType() == ftDateTime) {
        if (auto dt = arsenal::data::ParseDateTime(shown)) {
            stored = arsenal::data::FormatDateTimeStorage(*dt);
        }
    }
    std::string literal = "'%";
    for (char c : stored) {
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return literal + "%'";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::cerr << "Использование: find ФАЙЛ|ССЫЛКА ТАБЛИЦА ПОЛЕ [ТЕКСТ]\n";
        return 2;
    }
    const std::string path = argv[1];
    const std::string table = argv[2];
    const std::string fieldName = argv[3];
    try {
        const bool server = arsenal::bench::IsServerLink(path);
        const std::string keys = arsenal::bench::KeyColumns(path, table);

        TADOTable t;
        t.SetConnectionString(arsenal::data::BuildConnectionString(path));
        t.SetTableName(table);
        t.Open();
        TField* field = t.FieldByName(fieldName);
        std::string text = argc == 5 ? argv[4] : "";
        if (text.empty()) {
            t.Last();
            t.MoveBy(-10);
            text = field->AsString();
        }
        const std::string column = arsenal::data::QuoteName(fieldName);
        const std::string ref = "SELECT " + keys + " FROM " + arsenal::data::QuoteName(table) + " WHERE " + column +
                                (server ? "::text" : "") + " LIKE " + StoredPattern(*field, text) + " ORDER BY " +
                                keys + " LIMIT 1";
        arsenal::bench::RunWithEngineClient(path, ref); // the pages warmed alike for both
        t.First();

        const Clock::time_point start = Clock::now();
        const TFindResult result = t.FindRecord(fieldName, text, false);
        const double findMs = MsSince(start);
        if (result == TFindResult::NotFound) {
            throw std::runtime_error("Не найдено: «" + text + "» в поле \"" + fieldName + "\"");
        }
        const std::int64_t found = t.RecNo();

        const double refMs = arsenal::bench::RunWithEngineClient(path, ref);
        std::printf("rows=%lld found_recno=%lld find_ms=%.0f ref_ms=%.0f ratio=%.2f peak_rss_kb=%ld\n",
                    static_cast<long long>(t.RecordCount()), static_cast<long long>(found), findMs, refMs,
                    findMs / refMs, arsenal::bench::PeakRssKb());
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        return 1;
    }
    return 0;
}
