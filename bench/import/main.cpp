// import FILE
// Copies the register FILE into a new file the way arsenal-import does (checked value by value),
// then again with `sqlite3 FILE .dump | sqlite3 NEW` in the same run. A FILE that does not exist
// is written first: the demo register with a 1,000,000-row Kontrol. The last line gives the
// figures: import_s=… rows=… sqlite3_s=… ratio=… (the copy should take at most 1.5 times sqlite3).
#include "data/import/CopyRegisterFile.h"
#include "tools/mkdemo/DemoData.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string Quoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Использование: import ФАЙЛ\n";
        return 2;
    }
    const std::string file = argv[1];
    namespace fs = std::filesystem;
    std::string work = (fs::temp_directory_path() / "arsenal-import-bench-XXXXXX").string();
    if (!::mkdtemp(work.data())) {
        std::cerr << "import: не удаётся создать временную папку.\n";
        return 1;
    }
    int status = 0;
    try {
        if (!fs::exists(file)) {
            arsenal::tools::DemoOptions options;
            options.kontrolRows = 1000000;
            arsenal::tools::WriteDemoDatabase(file, options);
        }
        const Clock::time_point start = Clock::now();
        arsenal::data::CopySummary summary = arsenal::data::CopyRegisterFile(file, work + "/copy.mdb");
        const Clock::time_point copied = Clock::now();
        const std::string command = "sqlite3 " + Quoted(file) + " .dump | sqlite3 " + Quoted(work + "/dump.mdb");
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("sqlite3 не выполнился: " + command);
        }
        const Clock::time_point dumped = Clock::now();
        const double ours = Seconds(start, copied);
        const double theirs = Seconds(copied, dumped);
        std::printf("import_s=%.2f rows=%lld sqlite3_s=%.2f ratio=%.2f\n", ours, static_cast<long long>(summary.rows),
                    theirs, ours / theirs);
    } catch (const std::exception& e) {
        std::cout << e.what() << "\n";
        status = 1;
    }
    fs::remove_all(work);
    return status;
}
