/*
 * Creates SQLite register files for tests by running SQL scripts on a path inside the caller's
 * folder, and returns that path for opening. One script gives a small set of linked rows, the
 * other a single table of a chosen length. The tables are created unconditionally, so a file name
 * can be used only once in a folder.
 */
#include "tests/ui/SqliteFiles.h"

#include <sstream>

namespace arsenal::test {

std::string MakeRegister(const TempDir& folder, const std::string& name) {
    const std::string file = folder.Path(name);
    ExecSql(file, R"(
CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50) NOT NULL, Telefon TEXT(20), Adress TEXT(100),
                         License TEXT(30));
CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50) NOT NULL, "№_Identifick" TEXT(30), ID_S INTEGER);
CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);
INSERT INTO Sotrudniki VALUES (1, 'Иванов', '111', 'ул. Ленина', 'Л-1'), (2, 'Петрова', '222', 'ул. Мира', 'Л-2'),
                              (3, 'Сидоров', '333', 'ул. Садовая', 'Л-3');
INSERT INTO Guns VALUES (10, 'ИЖ-71', 'ИЛ 001', 1), (11, 'МР-133', 'ИЛ 002', 2);
INSERT INTO Kontrol VALUES (1, 10, '2026-03-01 08:00:00', '2026-03-01 20:00:00');
)");
    return file;
}

std::string MakeLongKontrol(const TempDir& folder, int rows, const std::string& name) {
    const std::string file = folder.Path(name);
    std::ostringstream sql;
    // The recursive query counts from 1 up to `rows`, and i % 97 keeps ID_G between 0 and 96. The
    // first SELECT runs regardless, so even 0 gives one row.
    sql << "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        << rows << ") INSERT INTO Kontrol SELECT i, i % 97, '2026-01-01 08:00:00', NULL FROM n;";
    ExecSql(file, sql.str());
    return file;
}

} // namespace arsenal::test
