/*
 * Checks how FileUrlFromPath turns absolute and relative paths into file URLs.
 */
#include "office/calc/FileUrl.h"

#include <gtest/gtest.h>

#include <filesystem>

using arsenal::office::FileUrlFromPath;

TEST(FileUrl, EncodesEveryByteOutsideTheUnreservedSet) {
    struct Case {
        const char* path;
        const char* url;
    };
    // Encoding works on UTF-8 bytes, so the one letter О becomes %D0%9E. Slashes stay, and
    // "x/../y/./z.ods" is folded to "y/z.ods".
    const Case cases[] = {
        {"/tmp/book.xlsx", "file:///tmp/book.xlsx"},
        {"/tmp/my book.ods", "file:///tmp/my%20book.ods"},
        {"/tmp/Отчёт.xls", "file:///tmp/%D0%9E%D1%82%D1%87%D1%91%D1%82.xls"},
        {"/tmp/#1 100%.csv", "file:///tmp/%231%20100%25.csv"},
        {"/tmp/a;b=c?d&e+f'g\".txt", "file:///tmp/a%3Bb%3Dc%3Fd%26e%2Bf%27g%22.txt"},
        {"/tmp/x/../y/./z.ods", "file:///tmp/y/z.ods"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileUrlFromPath(c.path), c.url) << c.path;
    }
}

TEST(FileUrl, RelativeNameIsTakenFromTheCurrentFolder) {
    // The folder goes through the same function, so the test holds even where its name needs
    // encoding.
    std::string cwd = FileUrlFromPath(std::filesystem::current_path().u8string());
    EXPECT_EQ(FileUrlFromPath("книга 1.xlsx"), cwd + "/%D0%BA%D0%BD%D0%B8%D0%B3%D0%B0%201.xlsx");
}
