#pragma once
// A private temporary folder (under $TMPDIR, else /tmp) for the SQLite copy an Access file is read
// into, removed with that copy when this object goes.

#include <string>

namespace arsenal::data {

class TempFolder {
public:
    // Throws EDatabaseError with the system's reason when the folder cannot be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The copy's name in the folder; nothing is there until it is written.
    std::string File() const { return path_ + "/copy.sqlite"; }

private:
    std::string path_;
};

} // namespace arsenal::data
