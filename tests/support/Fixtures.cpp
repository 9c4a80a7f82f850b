/*
 * Finds test data under the compiled-in folder ARSENAL_FIXTURES, words the reason when a file is
 * absent, and copies one into a test's own folder for writing.
 */
#include "Fixtures.h"

#include <filesystem>

namespace arsenal::test {

namespace fs = std::filesystem;

std::string FixturePath(const std::string& name) {
    return std::string(ARSENAL_FIXTURES) + "/" + name;
}

std::string MissingFixture(const std::string& name) {
    std::error_code ec;
    if (fs::is_regular_file(FixturePath(name), ec)) {
        return {};
    }
    const std::string folder = fs::weakly_canonical(ARSENAL_FIXTURES, ec).string();
    return "the Access file " + name + " is not in " + folder +
           ": the real Access files come from ../shared/fixtures beside the repository, which CI provides";
}

std::string CopyFixture(const TempDir& dir, const std::string& name) {
    std::string target = dir.Path(name);
    fs::copy_file(FixturePath(name), target, fs::copy_options::overwrite_existing);
    // The copy can come out read-only like its source; without this step a test could not write to
    // it.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    return target;
}

} // namespace arsenal::test
