#pragma once
// The copy of a register file into a new, editable SQLite file: the one way the program (the
// editable copy of an Access file) and arsenal-import make one.

#include "data/import/RegisterCopy.h"

#include <string>
#include <vector>

namespace arsenal::data {

enum class RegisterFileKind { Sqlite, Access };

// What a register file holds, told by its content. Throws EDatabaseError naming the file when it
// cannot be read or holds neither.
RegisterFileKind RegisterFileKindOf(const std::string& path);

// Whether `path` holds a register of the kind CopyRegisterFile makes (an SQLite file), as an
// editable copy made before does; false for a file of another kind or one that cannot be read.
bool IsRegisterCopy(const std::string& path);

// Copies the register in `source` (an SQLite or an Access file, told by its content; an Access
// file is read by the reader helper) into `target`, which must not exist. Throws EDatabaseError
// naming what failed; then no file is left under `target`. `leftOut`, when given, gets what the
// copy does not carry (views and triggers of an SQLite file; queries of an Access file, ...).
CopySummary CopyRegisterFile(const std::string& source, const std::string& target, const CopyProgress& progress = {},
                             std::vector<std::string>* leftOut = nullptr);

// What CopyRegisterFile would leave out of a copy of `source`, read without copying it.
std::vector<std::string> RegisterFileLeftOut(const std::string& source);

} // namespace arsenal::data
