#pragma once
// A file written under a hidden temporary name beside its final one and given that name only when
// it is complete, never replacing a file already there. Until then (or when the program is
// stopped) the final name does not exist; an unpublished part is removed with this object.

#include <string>

namespace arsenal::data {

// What went wrong with a file or folder, as a Russian phrase for a message ("нет прав на запись").
std::string FileErrorText(int error);

// Why a new file cannot be made under `path`, as a phrase ("такой файл уже есть"); empty when it
// can. The folder is tried by making (and removing) a file in it, which no permission bit fools.
std::string WhyNotCreatable(const std::string& path);

class PartFile {
public:
    // Throws EDatabaseError naming the file when it exists already, or naming the folder when a
    // file cannot be created there.
    explicit PartFile(std::string path);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& PartPath() const { return part_; }
    // Flushes the part to the disk and gives it its final name; throws when that name was taken
    // meanwhile, and the part is then removed.
    void Publish();

private:
    std::string path_;
    std::string part_;
    bool published_ = false;
};

} // namespace arsenal::data
