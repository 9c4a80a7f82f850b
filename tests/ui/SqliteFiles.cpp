#include "tests/ui/SqliteFiles.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace arsenal::test {

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

Db Connect(const std::string& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        throw std::runtime_error("cannot open " + file);
    }
    return db;
}

} // namespace

DbFolder::DbFolder() {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
}

std::string DbFolder::Path(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

std::string DbFolder::CopyFixture(const std::string& name) const {
    const QString from = QStringLiteral(ARSENAL_FIXTURES "/") + QString::fromStdString(name);
    const std::string to = Path(name);
    if (!QFile::copy(from, QString::fromStdString(to))) {
        throw std::runtime_error("cannot copy the fixture " + from.toStdString());
    }
    QFile::setPermissions(QString::fromStdString(to), QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

void ExecSql(const std::string& file, const std::string& sql) {
    Db db = Connect(file);
    char* error = nullptr;
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("SQL failed on " + file + ": " + message);
    }
}

std::vector<std::vector<std::string>> QueryRows(const std::string& file, const std::string& sql) {
    Db db = Connect(file);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string("cannot prepare: ") + sqlite3_errmsg(db.get()));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt.get(), i);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string QueryOne(const std::string& file, const std::string& sql) {
    const auto rows = QueryRows(file, sql);
    return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
}

std::string MakeRegister(const DbFolder& folder, const std::string& name) {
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

std::string MakeLongKontrol(const DbFolder& folder, int rows, const std::string& name) {
    const std::string file = folder.Path(name);
    std::ostringstream sql;
    sql << "CREATE TABLE Kontrol (ID_S INTEGER, ID_G INTEGER, Date_take DATETIME, Date_put DATETIME);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        << rows << ") INSERT INTO Kontrol SELECT i, i % 97, '2026-01-01 08:00:00', NULL FROM n;";
    ExecSql(file, sql.str());
    return file;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace arsenal::test
