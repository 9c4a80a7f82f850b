#pragma once
// File helpers every suite shares: a temporary folder and a SQLite connection of the test's own
// (another program, as far as the datasets know) to set files up and to check what was written.
// The real Access files are in Fixtures.h.

#include <sqlite3.h>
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

// Opens (creating the file if needed) and waits up to `busyTimeoutMs` for another writer's lock.
class Connection {
public:
    explicit Connection(const std::string& file, int busyTimeoutMs = 5000);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws std::runtime_error with the engine's message.
    void Exec(const std::string& sql);
    // Rows as text, NULL as "<null>".
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // Throws when the query gives no value.
    std::string One(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

// One-shot forms of the above, each on a connection of its own.
void ExecSql(const std::string& file, const std::string& sql);
std::vector<std::vector<std::string>> QueryRows(const std::string& file, const std::string& sql);
std::string QueryOne(const std::string& file, const std::string& sql);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

} // namespace arsenal::test
