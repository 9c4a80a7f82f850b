// Feeds arbitrary bytes to the engine as a database file: open it, then open every table it has
// and read every value of every row. Anything but rows or an EDatabaseError with a message is a
// fault, and so is a crash or a hang in what the engine calls (SQLite, libmdb).

#include "fuzz/ReadEverything.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per fuzzing process, rewritten for every input.
const std::string& InputPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/arsenal-fuzz-" + std::to_string(::getpid()) + ".mdb";
    }();
    return path;
}

void WriteInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (!f) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(data, size);
    arsenal::fuzz::ReadEverything(InputPath());
    return 0;
}
