#pragma once
// The demo database: the three tables with believable data of a private security firm.

#include <string>

namespace arsenal::tools {

struct DemoOptions {
    int employees = 30;
    int guns = 60;
    int kontrolRows = 500;
};

struct DemoEmployee {
    int id;
    std::string fio, phone, address, license;
};
struct DemoGun {
    int id;
    std::string model, serial;
    int holder; // 0: nobody's
};
// One use of a weapon; times in the stored form "yyyy-mm-dd hh:mm:ss", `put` empty while it is out.
struct DemoUse {
    int employee, gun;
    std::string take, put;
};

// Where the generated rows go: a file or a server.
class DemoSink {
public:
    virtual ~DemoSink() = default;
    virtual void Employee(const DemoEmployee& e) = 0;
    virtual void Gun(const DemoGun& g) = 0;
    virtual void Use(const DemoUse& u) = 0;
};

// The same rows every time for the same options: the employees, then the weapons, then the log in
// the order the weapons were taken.
void GenerateDemo(const DemoOptions& options, DemoSink& sink);

// Writes a new database to `path`, replacing a file that is there only once the new one is
// complete. Throws std::runtime_error with a message naming the file.
void WriteDemoDatabase(const std::string& path, const DemoOptions& options);

} // namespace arsenal::tools
