#pragma once
// Files and second connections for the robustness tests: a temporary folder, a register written
// by mkdemo, a raw SQLite connection of its own (another program, as far as the datasets know).

#include <sqlite3.h>
#include <string>
#include <vector>

namespace arsenal::robust {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// A demo register (mkdemo) with `kontrolRows` log rows.
std::string MakeRegister(const TempDir& dir, const std::string& name, int kontrolRows = 20);

// A connection that is not the data layer's: the other program, or the checker after the fact.
class RawConnection {
public:
    explicit RawConnection(const std::string& file, int busyTimeoutMs = 5000);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Throws std::runtime_error with the engine's message.
    void Exec(const std::string& sql);
    // Rows as text, NULL as "<null>".
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    std::string One(const std::string& sql);

private:
    sqlite3* db_ = nullptr;
};

std::string ReadBytes(const std::string& path);

} // namespace arsenal::robust
