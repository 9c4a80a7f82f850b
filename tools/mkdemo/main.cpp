// mkdemo FILE [--kontrol-rows N]
#include "tools/mkdemo/DemoData.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

namespace {

int Usage() {
    std::cerr << "Использование: mkdemo ФАЙЛ [--kontrol-rows N]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string file;
    arsenal::tools::DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--kontrol-rows") {
            if (i + 1 >= argc) {
                return Usage();
            }
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 0 || n > 20000000) {
                std::cerr << "mkdemo: число строк Kontrol должно быть от 0 до 20000000, а не \"" << argv[i] << "\".\n";
                return 2;
            }
            options.kontrolRows = static_cast<int>(n);
        } else if (file.empty() && !arg.empty() && arg[0] != '-') {
            file = arg;
        } else {
            return Usage();
        }
    }
    if (file.empty()) {
        return Usage();
    }
    try {
        arsenal::tools::WriteDemoDatabase(file, options);
    } catch (const std::exception& e) {
        std::cerr << "mkdemo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
