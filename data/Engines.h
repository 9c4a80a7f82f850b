#pragma once
// The engines OpenConnection (Engine.h) hands a file to, one entry each, asked in turn: the first
// that recognises the file's first bytes opens it. A new engine is a folder of its own and one
// line in Engines.cpp.

#include "data/Engine.h"
#include "data/FileHeader.h"

#include <memory>
#include <string>
#include <vector>

namespace arsenal::data {

struct EngineEntry {
    // Whether the file, by its first bytes (never its name), is this engine's.
    bool (*recognises)(const FileHeader& header);
    // Opens the file `recognises` took; throws EDatabaseError naming it. Creates and writes nothing.
    std::shared_ptr<Connection> (*open)(const std::string& path, const FileHeader& header,
                                        const ConnectPrompts& prompts);
    // Told that a file of another engine is being opened: lets go of what no dataset uses any
    // more (a server's idle connections, and the password with them). May be null.
    void (*otherOpened)();
};

const std::vector<EngineEntry>& Engines();

} // namespace arsenal::data
