#pragma once
// Real files for the data tests: a temporary folder, a small register database written through
// a connection of its own, and a second connection to check what the datasets wrote.

#include <string>
#include <vector>

namespace arsenal::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

std::string FixturePath(const std::string& name);
// A copy of a read-only Access fixture in the folder.
std::string CopyFixture(const TempDir& dir, const std::string& name);

// Runs SQL through a connection of its own (creating the file if needed).
void ExecSql(const std::string& file, const std::string& sql);
// Rows as text, NULL as "<null>".
std::vector<std::vector<std::string>> QueryRows(const std::string& file, const std::string& sql);
std::string QueryOne(const std::string& file, const std::string& sql);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The three tables of the register with a few rows:
//   Sotrudniki 1 "Иванов Иван Иванович", 2 "Петрова Ольга Сергеевна", 3 "Сидоров Пётр Ильич"
//   Guns 1 "ИЖ-71" (ИЛ 001, of 1), 2 "МР-133" (ИЛ 002, of 2), 3 "Сайга-410К" (ИЛ 003, nobody's)
//   Kontrol (1, 1, 2026-03-01 08:00, 2026-03-01 20:00), (2, 2, 2026-03-02, open)
std::string MakeRegister(const TempDir& dir, const std::string& name = "chop.mdb");

} // namespace arsenal::test
