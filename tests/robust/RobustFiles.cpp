/*
 * Runs mkdemo through the shell to write a register in the given folder and returns its path; a
 * non-zero status throws with the full command.
 */
#include "RobustFiles.h"

#include <cstdlib>
#include <stdexcept>

namespace arsenal::robust {

std::string MakeRegister(const TempDir& dir, const std::string& name, int kontrolRows) {
    std::string file = dir.Path(name);
    std::string command =
        std::string("'") + ARSENAL_MKDEMO + "' '" + file + "' --kontrol-rows " + std::to_string(kontrolRows);
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("mkdemo failed: " + command);
    }
    return file;
}

} // namespace arsenal::robust
