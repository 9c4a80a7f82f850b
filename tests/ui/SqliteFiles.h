#pragma once
// Real database files for the grid and window tests: a temporary folder, the register's three
// tables written through a connection of the test's own, and a second connection to read back
// what the windows stored.

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace arsenal::test {

class DbFolder {
public:
    DbFolder();
    std::string Path(const std::string& name) const;
    // A copy of an Access file of the shared fixtures.
    std::string CopyFixture(const std::string& name) const;

private:
    QTemporaryDir dir_;
};

// Runs SQL through a connection of its own, creating the file if needed.
void ExecSql(const std::string& file, const std::string& sql);
// Rows as text, NULL as "<null>".
std::vector<std::vector<std::string>> QueryRows(const std::string& file, const std::string& sql);
std::string QueryOne(const std::string& file, const std::string& sql);

// The three tables with a few rows:
//   Sotrudniki: (1 Иванов, 2 Петрова, 3 Сидоров), FIO required
//   Guns: (10 ИЖ-71, 11 МР-133)
//   Kontrol: (1, 10, 2026-03-01 08:00, 2026-03-01 20:00)
std::string MakeRegister(const DbFolder& folder, const std::string& name = "chop.mdb");
// A file with one table "Kontrol" of `rows` rows whose ID_S runs 1..rows.
std::string MakeLongKontrol(const DbFolder& folder, int rows, const std::string& name = "long.mdb");

std::string ReadBytes(const std::string& path);

} // namespace arsenal::test
