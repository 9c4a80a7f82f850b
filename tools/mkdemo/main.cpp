// mkdemo FILE [--kontrol-rows N]
// mkdemo --server URI LINKFILE [--kontrol-rows N]
#include "tools/mkdemo/DemoData.h"
#include "tools/mkdemo/ServerDemo.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::cerr << "Использование: mkdemo ФАЙЛ [--kontrol-rows N]\n"
                 "               mkdemo --server АДРЕС ФАЙЛ_ССЫЛКИ [--kontrol-rows N]\n"
                 "АДРЕС — строка подключения PostgreSQL, например postgresql://admin@сервер/chop.\n";
    return 2;
}

} // namespace

// Returns 0 on success, 2 when the arguments are wrong and 1 when writing the demo fails, so a
// calling script can tell misuse from a failed run.
int main(int argc, char** argv) {
    std::vector<std::string> names;
    bool server = false;
    arsenal::tools::DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--kontrol-rows") {
            if (i + 1 >= argc) {
                return Usage();
            }
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            // A number with something after it, such as "12x", leaves end at the "x" and is
            // refused. A value too large for long comes back from strtol as LONG_MAX and fails the
            // upper bound, which also keeps the cast to int below from losing digits.
            if (*end != '\0' || n < 0 || n > 20000000) {
                std::cerr << "mkdemo: число строк Kontrol должно быть от 0 до 20000000, а не \"" << argv[i] << "\".\n";
                return 2;
            }
            options.kontrolRows = static_cast<int>(n);
        } else if (arg == "--server") {
            server = true;
        } else if (!arg.empty() && arg[0] != '-') {
            // Names are kept in the order given, which WriteServerDemo relies on: address first,
            // link file second.
            names.push_back(arg);
        } else {
            return Usage();
        }
    }
    // Checked only after the loop, because --server may stand before, between or after the names.
    if (names.size() != (server ? 2u : 1u)) {
        return Usage();
    }
    try {
        if (server) {
            arsenal::tools::WriteServerDemo(names[0], names[1], options);
        } else {
            arsenal::tools::WriteDemoDatabase(names[0], options);
        }
    } catch (const std::exception& e) {
        std::cerr << "mkdemo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
