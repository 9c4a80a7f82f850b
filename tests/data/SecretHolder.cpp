// A program that holds a server's password as the windows do, for the tests that look for it where
// it must not be: in a core file, in memory after the person has moved to a file.
//
//   secret_holder LINK FILE
//
// Reads the password from its standard input (one line, kept only masked, so that looking for it
// does not find the looker's own copy), opens Sotrudniki through the link with it, and prints
// "connected PID". Then, one command a line:
//   scan    prints "found N": the places in its memory that hold the password
//   leave   opens Sotrudniki of FILE (an SQLite register) as the connect does, prints "left"
//   crash   aborts (a core file, where the system writes one)

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string.h>
#include <string>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned char kMask = 0x5A;

// The password as read, each byte masked.
std::vector<unsigned char> masked;

void ReadPassword() {
    char c = 0;
    while (::read(0, &c, 1) == 1 && c != '\n') {
        masked.push_back(static_cast<unsigned char>(c) ^ kMask);
        c = 0;
    }
}

std::optional<std::string> Password(const std::string&) {
    std::string plain;
    plain.reserve(masked.size());
    for (unsigned char m : masked) {
        plain += static_cast<char>(m ^ kMask);
    }
    return plain;
}

// How many times the password occurs in `bytes`.
int Count(const std::vector<unsigned char>& bytes, size_t size) {
    int found = 0;
    for (size_t i = 0; i + masked.size() <= size; ++i) {
        size_t k = 0;
        while (k < masked.size() && (bytes[i + k] ^ kMask) == masked[k]) {
            ++k;
        }
        found += k == masked.size() ? 1 : 0;
    }
    return found;
}

// How many times the password stands in the memory of this process that is there to read: the
// pages of its readable mappings that are resident (the reserved expanses of a sanitizer's shadow
// are not). Read as another process would read it (process_vm_readv), which works on itself even
// when /proc/self/mem is closed to its user.
int Scan() {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    constexpr size_t kWindow = 64 * 1024 * 1024;
    std::ifstream maps("/proc/self/maps");
    int found = 0;
    std::string line;
    std::vector<unsigned char> resident(kWindow / page);
    std::vector<unsigned char> bytes;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        if (perms.empty() || perms[0] != 'r' || line.find("[vvar]") != std::string::npos ||
            line.find("[vsyscall]") != std::string::npos) {
            continue;
        }
        const unsigned long start = std::stoul(range.substr(0, range.find('-')), nullptr, 16);
        const unsigned long end = std::stoul(range.substr(range.find('-') + 1), nullptr, 16);
        for (unsigned long window = start; window < end; window += kWindow) {
            const size_t length = std::min<unsigned long>(kWindow, end - window);
            if (::mincore(reinterpret_cast<void*>(window), length, resident.data()) != 0) {
                continue;
            }
            // Each run of resident pages, read whole.
            const size_t pages = (length + page - 1) / page;
            for (size_t p = 0; p < pages;) {
                if (!(resident[p] & 1)) {
                    ++p;
                    continue;
                }
                size_t q = p;
                while (q < pages && (resident[q] & 1)) {
                    ++q;
                }
                bytes.assign((q - p) * page, 0);
                iovec local{bytes.data(), bytes.size()};
                iovec remote{reinterpret_cast<void*>(window + p * page), bytes.size()};
                const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
                found += n > 0 ? Count(bytes, static_cast<size_t>(n)) : 0;
                std::fill(bytes.begin(), bytes.end(), 0);
                p = q;
            }
        }
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    ReadPassword();
    arsenal::data::ConnectPrompts prompts;
    prompts.password = Password;
    arsenal::data::SetConnectPrompts(prompts);
    TADOTable table;
    try {
        table.SetConnectionString(arsenal::data::BuildConnectionString(argv[1]));
        table.SetTableName("Sotrudniki");
        table.Open();
    } catch (const std::exception& e) {
        std::cout << "refused " << e.what() << std::endl;
        return 1;
    }
    std::cout << "connected " << ::getpid() << std::endl;
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "scan") {
            std::cout << "found " << Scan() << std::endl;
        } else if (command == "leave") {
            table.Close();
            table.SetConnectionString(arsenal::data::BuildConnectionString(argv[2]));
            table.Open();
            std::cout << "left" << std::endl;
        } else if (command == "crash") {
            std::abort();
        }
    }
    return 0;
}
