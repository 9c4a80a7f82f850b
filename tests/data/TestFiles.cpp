#include "TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>

namespace arsenal::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "arsenal-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
}

std::string FixturePath(const std::string& name) {
    return std::string(ARSENAL_FIXTURES) + "/" + name;
}

std::string CopyFixture(const TempDir& dir, const std::string& name) {
    std::string target = dir.Path(name);
    fs::copy_file(FixturePath(name), target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    return target;
}

namespace {

struct Connection {
    explicit Connection(const std::string& file) {
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + file);
        }
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

} // namespace

void ExecSql(const std::string& file, const std::string& sql) {
    Connection c(file);
    char* err = nullptr;
    if (sqlite3_exec(c.db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(message + " in: " + sql);
    }
}

std::vector<std::vector<std::string>> QueryRows(const std::string& file, const std::string& sql) {
    Connection c(file);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(c.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(c.db)) + " in: " + sql);
    }
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* t = sqlite3_column_text(stmt, i);
            row.push_back(t ? reinterpret_cast<const char*>(t) : "<null>");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string QueryOne(const std::string& file, const std::string& sql) {
    auto rows = QueryRows(file, sql);
    if (rows.empty() || rows[0].empty()) {
        throw std::runtime_error("no row from: " + sql);
    }
    return rows[0][0];
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string MakeRegister(const TempDir& dir, const std::string& name) {
    std::string file = dir.Path(name);
    ExecSql(file, R"(
        CREATE TABLE Sotrudniki (ID_S INTEGER PRIMARY KEY, FIO TEXT(50) NOT NULL, Telefon TEXT(20),
                                 Adress TEXT(100), License TEXT(30));
        CREATE TABLE Guns (ID_G INTEGER PRIMARY KEY, Model_guns TEXT(50) NOT NULL, "№_Identifick" TEXT(30) UNIQUE,
                           ID_S INTEGER REFERENCES Sotrudniki (ID_S));
        CREATE TABLE Kontrol (ID_S INTEGER REFERENCES Sotrudniki (ID_S), ID_G INTEGER REFERENCES Guns (ID_G),
                              Date_take DATETIME, Date_put DATETIME);
        INSERT INTO Sotrudniki VALUES (1, 'Иванов Иван Иванович', '+7 (912) 000-00-01', 'г. Москва', 'УЧО 77 № 1');
        INSERT INTO Sotrudniki VALUES (2, 'Петрова Ольга Сергеевна', '+7 (912) 000-00-02', 'г. Химки', 'УЧО 77 № 2');
        INSERT INTO Sotrudniki VALUES (3, 'Сидоров Пётр Ильич', NULL, NULL, NULL);
        INSERT INTO Guns VALUES (1, 'ИЖ-71', 'ИЛ 001', 1);
        INSERT INTO Guns VALUES (2, 'МР-133', 'ИЛ 002', 2);
        INSERT INTO Guns VALUES (3, 'Сайга-410К', 'ИЛ 003', NULL);
        INSERT INTO Kontrol VALUES (1, 1, '2026-03-01 08:00:00', '2026-03-01 20:00:00');
        INSERT INTO Kontrol VALUES (2, 2, '2026-03-02 00:00:00', NULL);
    )");
    return file;
}

} // namespace arsenal::test
