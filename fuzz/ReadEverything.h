#pragma once
// Opens a file as the program would and reads everything in it: every table through the table
// dataset, every value of every row as text. Shared by the fuzz target and the tests that replay
// the inputs it found.

#include <string>

namespace arsenal::fuzz {

struct ReadOutcome {
    bool opened = false;      // the engine accepted the file
    int tablesRead = 0;       // tables read to their end
    std::string firstRefusal; // the first message the engine gave, empty if none
};

// Any failure other than EDatabaseError escapes; so does an EDatabaseError with an empty message
// (turned into std::logic_error), since the user would see an empty box.
ReadOutcome ReadEverything(const std::string& path);

} // namespace arsenal::fuzz
