#include "tests/forms/ServerWindowFixture.h"

#include "data/pg/LinkState.h"
#include "forms/Unit1.h"

namespace arsenal::test {

void ServerWindowTest::SetUp() {
    FormsTest::SetUp();
    db_ = MakeServerRegister(Server());
}

void ServerWindowTest::TearDown() {
    FormsTest::TearDown();
    // The next test starts with no password known and no connection kept.
    data::pg::LinkState::CloseAll();
}

std::string ServerWindowTest::Link(const std::string& role, const std::string& name) {
    return WriteLink(dir_, Server().SocketUri(db_, role), name);
}

PgClient ServerWindowTest::Other() {
    return PgClient(Server().AdminConnInfo(db_));
}

} // namespace arsenal::test
