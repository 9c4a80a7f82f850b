// mkdemo --server: the schema with its keys, required fields, unique weapon number and references,
// the same demo rows as the file version, and a link file that holds no password and opens.

#include "PgServer.h"
#include "ServerRegister.h"
#include "TestSupport.h"

#include "data/ADODataSet.h"
#include "data/ConnectionString.h"
#include "data/pg/LinkState.h"

#include <gtest/gtest.h>

#include <cstdlib>

using arsenal::test::PgServer;
using arsenal::test::QueryOne;
using arsenal::test::ReadBytes;
using arsenal::test::TempDir;

namespace {

// Runs the tool through the shell, so arguments with characters special to it must come quoted.
// The result is 0 when the tool succeeds; its error output is dropped, since one test expects it
// to refuse.
int Mkdemo(const std::string& args) {
    return std::system((std::string(ARSENAL_MKDEMO) + " " + args + " 2>" + "/dev/null").c_str());
}

// Serves the shell's command line and SQL literals alike. Nothing inside is escaped, so the text
// must hold no single quote.
std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

class ServerDemo : public ::testing::Test {
protected:
    void TearDown() override { arsenal::data::pg::LinkState::CloseAll(); }
    PgServer& Server() { return PgServer::Shared(); }
    TempDir dir_;
};

TEST_F(ServerDemo, MakesTheFilesRowsWithKeysAndReferencesAndALinkWithoutThePassword) {
    PgServer& server = Server();
    const std::string db = server.CreateDatabase("demo");
    server.CreateRole("keeper", arsenal::test::kKeeperPassword);
    // Percent-encoded, as a URI requires for characters outside its plain set. The role above is
    // created with the plain form of the password.
    const std::string password =
        "%D0%9F%D0%B0%D1%80%D0%BE%D0%BB%D1%8C-%D1%85%D1%80%D0%B0%D0%BD%D0%B8%D1%82%D0%B5%D0%BB%D1%8F%207";
    // This address goes over the network interface with encryption and a password, while the other
    // tests here use the server's socket.
    const std::string uri = "postgresql://keeper:" + password + "@localhost:" + std::to_string(server.Port()) + "/" +
                            db + "?sslmode=require";
    const std::string link = dir_.Path("chop.mdb");
    ASSERT_EQ(Mkdemo(Quoted(uri) + " " + Quoted(link) + " --server"), 0);

    const std::string text = ReadBytes(link);
    // The whole content is compared: the address as given without the password, then a line end.
    // Anything more in the file fails the test.
    EXPECT_EQ(text, "postgresql://keeper@localhost:" + std::to_string(server.Port()) + "/" + db + "?sslmode=require\n");

    // The same rows as the file version.
    const std::string file = dir_.Path("chop.db");
    // Without --server the same tool writes a file, which serves as the model for the rows on the
    // server.
    ASSERT_EQ(Mkdemo(Quoted(file)), 0);
    // Each pair asks both engines for the same thing in their own dialect. Columns are joined into
    // one text in key order, with NULL turned into an empty text, because joining with NULL would
    // make the whole row NULL and drop it from the result.
    const struct {
        const char* server;
        const char* file;
    } checks[] = {
        {"SELECT count(*) FROM \"Kontrol\"", "SELECT count(*) FROM Kontrol"},
        {"SELECT md5(string_agg(\"FIO\" || coalesce(\"Telefon\", '') || coalesce(\"License\", ''), '|' ORDER BY "
         "\"ID_S\")) FROM \"Sotrudniki\"",
         "SELECT group_concat(FIO || coalesce(Telefon, '') || coalesce(License, ''), '|') FROM (SELECT * FROM "
         "Sotrudniki ORDER BY ID_S)"},
        {"SELECT md5(string_agg(\"ID_G\" || \"Model_guns\" || \"№_Identifick\" || coalesce(\"ID_S\"::text, ''), '|' "
         "ORDER BY \"ID_G\")) FROM \"Guns\"",
         "SELECT group_concat(ID_G || Model_guns || \"№_Identifick\" || coalesce(ID_S, ''), '|') FROM (SELECT * FROM "
         "Guns ORDER BY ID_G)"},
        {"SELECT md5(string_agg(\"ID_S\" || ' ' || \"ID_G\" || ' ' || \"Date_take\" || ' ' || "
         "coalesce(\"Date_put\"::text, "
         "''), '|' ORDER BY arsenal_key)) FROM \"Kontrol\"",
         "SELECT group_concat(ID_S || ' ' || ID_G || ' ' || Date_take || ' ' || coalesce(Date_put, ''), '|') FROM "
         "(SELECT * FROM Kontrol ORDER BY rowid)"},
    };
    for (const auto& c : checks) {
        const std::string onServer = server.One(c.server, db);
        std::string inFile = QueryOne(file, c.file);
        // A result of 32 characters is taken for an MD5 sum. The file's query returns the joined
        // text itself, so the server is asked to hash that too; a short row count is compared as
        // it is.
        if (onServer.size() == 32) {
            inFile = server.One("SELECT md5(" + Quoted(inFile) + ")");
        }
        EXPECT_EQ(onServer, inFile) << c.server;
    }

    // Keys, required fields, the unique weapon number, references.
    EXPECT_EQ(server.One(
                  "SELECT string_agg(conrelid::regclass || ':' || contype::text, ' ' ORDER BY conrelid::regclass::text,"
                  " contype) FROM pg_constraint WHERE connamespace = 'public'::regnamespace",
                  db),
              "\"Guns\":f \"Guns\":p \"Guns\":u \"Kontrol\":f \"Kontrol\":f \"Kontrol\":p \"Sotrudniki\":p");
    // A positive attnum leaves out the system columns. ID_S appears once, for the employees' key:
    // in Guns it may be NULL, for a weapon that nobody holds.
    EXPECT_EQ(server.One("SELECT string_agg(attname, ' ' ORDER BY attname) FROM pg_attribute WHERE attnotnull AND "
                         "attnum > 0 AND attrelid IN ('\"Sotrudniki\"'::regclass, '\"Guns\"'::regclass)",
                         db),
              "FIO ID_G ID_S Model_guns");
    // A new employee is numbered after the demo's.
    server.Exec("INSERT INTO \"Sotrudniki\" (\"FIO\") VALUES ('Новый')", db);
    // The demo rows take the numbers up to 30. If the server's counter had not been moved past
    // them, the insert would try a number that is already taken.
    EXPECT_EQ(server.One("SELECT \"ID_S\" FROM \"Sotrudniki\" WHERE \"FIO\" = 'Новый'", db), "31");
}

TEST_F(ServerDemo, ADatabaseWithTheTablesIsLeftAlone) {
    PgServer& server = Server();
    const std::string db = arsenal::test::MakeServerRegister(server, "full");
    const std::string link = dir_.Path("again.mdb");
    // The database already has the tables, so the tool must fail. The option stands first here and
    // last in the test above, and both orders have to work.
    EXPECT_NE(Mkdemo("--server " + Quoted(server.SocketUri(db, "postgres")) + " " + Quoted(link)), 0);
    EXPECT_EQ(server.One("SELECT count(*) FROM \"Sotrudniki\"", db), "3");
    // No link text may be left behind by a failed run.
    EXPECT_EQ(ReadBytes(link), "");
}

TEST_F(ServerDemo, TheLinkOpensTheRegister) {
    PgServer& server = Server();
    const std::string db = server.CreateDatabase("opened");
    const std::string link = dir_.Path("chop.mdb");
    ASSERT_EQ(
        Mkdemo("--server " + Quoted(server.SocketUri(db, "postgres")) + " " + Quoted(link) + " --kontrol-rows 70"), 0);
    TADOTable table;
    table.SetConnectionString(arsenal::data::BuildConnectionString(link));
    table.SetTableName("Kontrol");
    table.Open();
    // The count follows --kontrol-rows, which shows that the link leads to the database just
    // filled.
    EXPECT_EQ(table.RecordCount(), 70);
    // The log's hidden key arsenal_key is a column on the server but is not counted among the
    // fields.
    EXPECT_EQ(table.FieldCount(), 4);
}

} // namespace
