#pragma once
// The fixture of the suites that work on the register on the suite's shared server: a database of
// its own for each case, links to it for the register's roles, and the test's own connection, the
// other clerk who sets data up and checks what the program wrote.

#include "PgServer.h"
#include "ServerRegister.h"

#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <string>

namespace arsenal::test {

class ServerRegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = MakeServerRegister(Server());
        link_ = Link("clerk");
    }
    void TearDown() override { data::pg::LinkState::CloseAll(); }

    static PgServer& Server() { return PgServer::Shared(); }
    // A link file to the register for the role.
    std::string Link(const std::string& role, const std::string& name = "chop.mdb") {
        return WriteLink(dir_, Server().SocketUri(db_, role), name);
    }
    PgClient Other() { return PgClient(Server().AdminConnInfo(db_)); }
    std::string Stored(const std::string& sql) { return Other().One(sql); }

    TempDir dir_;
    std::string db_;
    std::string link_; // the clerk's
};

} // namespace arsenal::test
