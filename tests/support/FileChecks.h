#pragma once
// Checks on files a test must leave as they were, and folders it must not be able to write.

#include <string>

namespace arsenal::test {

// The SHA-256 of the file's bytes, in lower-case hex; empty when the file cannot be read.
std::string Sha256(const std::string& path);

// Takes away (or gives back) the right to create files in the folder: by its mode bits, and for a
// test run as root, whom mode bits do not stop, by the file system's immutable flag.
void SetFolderWritable(const std::string& folder, bool writable);

// The folder unwritable for as long as this object lives.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::string folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    std::string folder_;
};

} // namespace arsenal::test
