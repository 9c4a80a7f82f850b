#include "data/pg/PgEngine.h"

#include "data/pg/LinkState.h"
#include "data/pg/PgDatabase.h"
#include "data/pg/PgLink.h"

namespace arsenal::data::pg {

namespace {

bool IsLink(const FileHeader& h) {
    return LooksLikePgLink(h.bytes);
}

std::shared_ptr<Connection> OpenLink(const std::string& path, const FileHeader&, const ConnectPrompts& prompts) {
    return PgDatabase::Open(path, prompts);
}

} // namespace

EngineEntry PgEngine() {
    // Moving from the server to a file, what no dataset uses of the server goes.
    return {IsLink, OpenLink, LinkState::LetUnusedGo};
}

} // namespace arsenal::data::pg
