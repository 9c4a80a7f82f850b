#pragma once
// The real windows over the register on the test's own PostgreSQL server, connected through a
// link file picked in the scripted file dialog, as a clerk does it; what the windows store is read
// back through a connection of the test's own (the other clerk). The grid's columns are read with
// the inspector suite's Column.

#include "tests/forms/FormsFixture.h"
#include "tests/forms/SearchWindowFixture.h"
#include "tests/support/PgServer.h"
#include "tests/support/ServerRegister.h"

#include <QString>
#include <QStringList>

#include <string>

namespace arsenal::test {

class ServerWindowTest : public FormsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static PgServer& Server() { return PgServer::Shared(); }
    // A link file to the register for the role.
    std::string Link(const std::string& role, const std::string& name = "chop.mdb");
    PgClient Other();
    std::string Stored(const std::string& sql) { return Other().One(sql); }

    TempDir dir_;
    std::string db_;
};

} // namespace arsenal::test
