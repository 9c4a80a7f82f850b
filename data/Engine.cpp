/*
 * Opens a database file by showing its header to the engines in turn and handing the path to the
 * first that recognises it. The prompts kept here are one set for the whole process;
 * OpenConnection uses only those its caller passes.
 */
#include "data/Engine.h"

#include "data/DatabaseError.h"
#include "data/Engines.h"
#include "data/FileHeader.h"
#include "data/Messages.h"

namespace arsenal::data {

namespace {

ConnectPrompts& Prompts() {
    static ConnectPrompts prompts;
    return prompts;
}

} // namespace

std::shared_ptr<Connection> OpenConnection(const std::string& path, const ConnectPrompts& prompts) {
    if (path.empty()) {
        throw EDatabaseError(messages::NoFileNamed(), EDatabaseError::Kind::Missing);
    }
    const FileHeader h = ReadFileHeader(path);
    const EngineEntry* chosen = nullptr;
    for (const EngineEntry& engine : Engines()) {
        if (!chosen && engine.recognises(h)) {
            chosen = &engine;
        }
    }
    // Runs before the chosen engine opens, and also when none was chosen: then each engine with a
    // callback is told.
    for (const EngineEntry& engine : Engines()) {
        if (&engine != chosen && engine.otherOpened) {
            engine.otherOpened();
        }
    }
    if (chosen) {
        return chosen->open(path, h, prompts);
    }
    // Checked only after every engine has declined, so a recognised file may be shorter than 100
    // bytes.
    if (h.size < 100) {
        throw EDatabaseError(messages::FileTooShort(path, static_cast<long long>(h.size), "это не база данных"),
                             EDatabaseError::Kind::Damaged);
    }
    throw EDatabaseError(messages::NotADatabase(path));
}

void SetConnectPrompts(ConnectPrompts prompts) {
    Prompts() = std::move(prompts);
}

const ConnectPrompts& CurrentConnectPrompts() {
    return Prompts();
}

} // namespace arsenal::data
