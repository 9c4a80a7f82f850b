#pragma once
// What the tests of arsenal-import's server target share: the test's own server, a new empty
// database for each copy with a link to it, and what the database holds afterwards.

#include "PgServer.h"
#include "ServerRegister.h"
#include "TestSupport.h"

#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <string>

namespace arsenal::test {

class ServerImportCase : public ::testing::Test {
protected:
    void TearDown() override { data::pg::LinkState::CloseAll(); }
    static PgServer& Server() { return PgServer::Shared(); }

    // A new empty database and a link to it for the role `clerk` (who may create tables in it).
    std::string NewDatabase(const std::string& prefix, std::string* db = nullptr, PgServer* server = nullptr) {
        PgServer& s = server ? *server : Server();
        const std::string name = s.CreateDatabase(prefix);
        s.CreateRole("clerk");
        if (db) {
            *db = name;
        }
        return WriteLink(dir_, s.SocketUri(name, "clerk"), name + ".mdb");
    }
    // The tables of the database's schema public, by name, space-separated.
    static std::string TablesIn(const std::string& db, PgServer& server = Server()) {
        return server.One("SELECT coalesce(string_agg(relname, ' ' ORDER BY relname), '') FROM pg_class"
                          " WHERE relnamespace = 'public'::regnamespace AND relkind = 'r'",
                          db);
    }

    TempDir dir_;
};

} // namespace arsenal::test
