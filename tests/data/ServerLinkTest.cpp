// Server link files read by their content: which files are links at all, which are damaged or name
// no database, and that a link holding a password is refused and left exactly as it was.

#include "TestSupport.h"

#include "data/DatabaseError.h"
#include "data/Engine.h"
#include "data/pg/PgLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

using arsenal::data::pg::LooksLikePgLink;
using arsenal::data::pg::PgLink;
using arsenal::data::pg::ReadPgLink;
using arsenal::test::ReadBytes;
using arsenal::test::TempDir;
using arsenal::test::WriteBytes;
using Kind = EDatabaseError::Kind;

namespace {

struct Good {
    const char* text;
    const char* server;   // as messages name it
    const char* database; // as messages name it
};

void PrintTo(const Good& c, std::ostream* os) {
    *os << c.text;
}

class GoodLink : public ::testing::TestWithParam<Good> {};

TEST_P(GoodLink, IsReadWithItsServerAndDatabase) {
    TempDir dir;
    const std::string path = dir.Path("chop.mdb");
    WriteBytes(path, GetParam().text);
    EXPECT_TRUE(LooksLikePgLink(ReadBytes(path).substr(0, 100)));
    const PgLink link = ReadPgLink(path);
    EXPECT_EQ(link.path, path);
    EXPECT_EQ(link.ServerName(), GetParam().server);
    EXPECT_EQ(link.DatabaseName(), GetParam().database);
    EXPECT_EQ(link.Param("password"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, GoodLink,
    ::testing::Values(Good{"postgresql://db.example/chop\n", "db.example", "chop"},
                      Good{"postgres://clerk@db.example:6543/chop", "db.example:6543", "chop"},
                      Good{"postgresql://a.example,b.example:5433/chop?target_session_attrs=read-write\r\n\r\n",
                           "a.example,b.example:5433", "chop"},
                      Good{"postgresql:///chop?host=/run/postgresql&port=5444", "/run/postgresql:5444", "chop"},
                      Good{"postgresql://db.example/%D1%87%D0%BE%D0%BF?sslmode=verify-full&sslrootcert=/etc/ca.crt",
                           "db.example", "чоп"},
                      Good{"\xEF\xBB\xBFpostgresql://db.example/chop", "db.example", "chop"},
                      Good{"service=chop", "служба chop", "служба chop"},
                      Good{"service = chop sslmode=require\n", "служба chop", "служба chop"},
                      // A link's own settings, none of those the program relies on.
                      Good{"postgresql://db.example/chop?options=-c%20lock_timeout%3D5s%20--application-name%3Dkassa",
                           "db.example", "chop"},
                      Good{"service=chop options='-clock_timeout=5s -c work_mem=8MB'", "служба chop", "служба chop"}));

struct Bad {
    const char* text;
    Kind kind;
    const char* says; // a part of the message
};

void PrintTo(const Bad& c, std::ostream* os) {
    *os << c.text;
}

class BadLink : public ::testing::TestWithParam<Bad> {};

TEST_P(BadLink, IsRefusedNamingTheFileAndLeftAsItWas) {
    TempDir dir;
    const std::string path = dir.Path("chop.mdb");
    WriteBytes(path, GetParam().text);
    try {
        ReadPgLink(path);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const EDatabaseError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
        EXPECT_EQ(e.GetKind(), GetParam().kind) << message;
        // Nothing of a password is ever repeated in a message.
        EXPECT_EQ(message.find("s3cr"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadBytes(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, BadLink,
    ::testing::Values(Bad{"postgresql://clerk:s3cret@db.example/chop\n", Kind::Other, "содержит пароль"},
                      Bad{"postgresql://db.example/chop?password=s3cret", Kind::Other, "содержит пароль"},
                      Bad{"postgresql://db.example/chop?user=clerk&password=s3cr%65t", Kind::Other, "содержит пароль"},
                      Bad{"postgresql://db.example/chop?sslpassword=s3cret", Kind::Other, "содержит пароль"},
                      Bad{"service=chop password=s3cret", Kind::Other, "содержит пароль"}));

INSTANTIATE_TEST_SUITE_P(
    Damaged, BadLink,
    ::testing::Values(Bad{"postgresql://db.example", Kind::Damaged, "не указана база данных"},
                      Bad{"postgresql://db.example/", Kind::Damaged, "не указана база данных"},
                      Bad{"postgresql://db.example/chop?colour=red", Kind::Damaged, "неизвестный параметр \"colour\""},
                      Bad{"postgresql://db.example/chop?sslmode=sometimes", Kind::Damaged, "sslmode=sometimes"},
                      Bad{"postgresql://a,b/chop?target_session_attrs=rw", Kind::Damaged, "target_session_attrs=rw"},
                      Bad{"postgresql://[::1/chop", Kind::Damaged, "записана с ошибкой"},
                      Bad{"postgresql://db.example/chop\nrm -rf /\n", Kind::Damaged, "после первой строки"},
                      Bad{"service='chop", Kind::Damaged, "записана с ошибкой"}));

// The settings the program relies on hold whatever a link says: one that changes them is refused
// with the setting's name, and so is a server switch other than a setting.
INSTANTIATE_TEST_SUITE_P(
    ProgramSettings, BadLink,
    ::testing::Values(Bad{"postgresql://db.example/chop?options=-c%20statement_timeout%3D0", Kind::Damaged,
                          "statement_timeout"},
                      Bad{"postgresql://db.example/chop?options=-c%20DateStyle%3DSQL,MDY", Kind::Damaged, "DateStyle"},
                      Bad{"postgresql://db.example/chop?options=-c%20datestyle%3DGerman", Kind::Damaged, "DateStyle"},
                      Bad{"postgresql://db.example/chop?options=--search-path%3Devil", Kind::Damaged, "search_path"},
                      Bad{"postgresql://db.example/chop?options=-csearch_path%3Devil", Kind::Damaged, "search_path"},
                      Bad{"postgresql://db.example/chop?options=-c%20lock_timeout%3D1s%20-c%20Extra_Float_Digits%3D-15",
                          Kind::Damaged, "extra_float_digits"},
                      Bad{"service=chop options='-c statement_timeout=0'", Kind::Damaged, "statement_timeout"},
                      Bad{"service=chop options='-c application_name'", Kind::Damaged, "не задаёт настройку"},
                      Bad{"postgresql://db.example/chop?options=-e", Kind::Damaged, "ключ \"-e\""},
                      Bad{"postgresql://db.example/chop?options=-B%20100", Kind::Damaged, "ключ \"-B\""},
                      Bad{"postgresql://db.example/chop?options=-c", Kind::Damaged, "после -c нет настройки"}));

// libpq adds the options of the link's service entry and of PGOPTIONS to a link without its own:
// they are held to the same rule, and the message says where the setting is to be removed from.
TEST(ServerLinkOptions, FromOutsideTheLinkAreRefusedNamingWhereTheyComeFrom) {
    TempDir dir;
    const std::string services = dir.Path("pg_service.conf");
    WriteBytes(services, "[chop]\nhost=/nonexistent\ndbname=chop\noptions=-c statement_timeout=0\n");
    struct Case {
        const char* variable;
        std::string value;
        const char* link;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"PGSERVICEFILE",
         services,
         "service=chop",
         {"statement_timeout", "из файла служб PostgreSQL \"" + services + "\" (служба \"chop\")"}},
        {"PGOPTIONS",
         "-c DateStyle=SQL,MDY",
         "postgresql:///chop?host=/nonexistent",
         {"DateStyle", "из переменной окружения PGOPTIONS"}},
        {"PGOPTIONS", "-e", "postgresql:///chop?host=/nonexistent", {"ключ \"-e\"", "переменной окружения PGOPTIONS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string path = dir.Path("chop.mdb");
        WriteBytes(path, std::string(c.link) + "\n");
        ::setenv(c.variable, c.value.c_str(), 1);
        std::string message;
        try {
            arsenal::data::OpenConnection(path);
        } catch (const EDatabaseError& e) {
            message = e.what();
        }
        ::unsetenv(c.variable);
        for (const std::string& part : c.says) {
            EXPECT_NE(message.find(part), std::string::npos) << message;
        }
        EXPECT_EQ(message.find("из ссылки"), std::string::npos) << message;
    }
}

TEST(ServerLinkFile, OnlyTheStartOfTheFirstLineMakesALink) {
    EXPECT_FALSE(LooksLikePgLink("SQLite format 3"));
    EXPECT_FALSE(LooksLikePgLink(" postgresql://db.example/chop"));
    EXPECT_FALSE(LooksLikePgLink("POSTGRESQL://db.example/chop"));
    EXPECT_FALSE(LooksLikePgLink("http://db.example/chop"));
    EXPECT_FALSE(LooksLikePgLink("services=chop"));
    EXPECT_FALSE(LooksLikePgLink("host=db.example dbname=chop"));
    EXPECT_TRUE(LooksLikePgLink("service\t=chop"));
}

TEST(ServerLinkFile, BinaryContentIsDamaged) {
    TempDir dir;
    const std::string path = dir.Path("chop.mdb");
    const std::string bytes("postgresql://db.example/chop\0\x01\x02", 31);
    WriteBytes(path, bytes);
    try {
        ReadPgLink(path);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.GetKind(), Kind::Damaged);
        EXPECT_NE(std::string(e.what()).find("двоичные данные"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(ServerLinkFile, AMissingOrHugeFileIsNamed) {
    TempDir dir;
    try {
        ReadPgLink(dir.Path("none.mdb"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.GetKind(), Kind::Missing);
        EXPECT_NE(std::string(e.what()).find(dir.Path("none.mdb")), std::string::npos);
    }
    const std::string big = dir.Path("big.mdb");
    WriteBytes(big, "postgresql://db.example/chop" + std::string(100000, ' '));
    EXPECT_THROW(ReadPgLink(big), EDatabaseError);
}

struct UriCase {
    std::vector<std::pair<std::string, std::string>> params;
    const char* uri;
};

void PrintTo(const UriCase& c, std::ostream* os) {
    *os << c.uri;
}

class LinkUriOf : public ::testing::TestWithParam<UriCase> {};

TEST_P(LinkUriOf, ReadsBackToTheSameParametersWithoutAPassword) {
    const std::string uri = arsenal::data::pg::LinkUri(GetParam().params);
    EXPECT_EQ(uri, GetParam().uri);
    TempDir dir;
    const std::string path = dir.Path("chop.mdb");
    WriteBytes(path, uri + "\n");
    const PgLink link = ReadPgLink(path);
    for (const auto& [key, value] : GetParam().params) {
        EXPECT_EQ(link.Param(key), key == "password" ? "" : value) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkUriOf,
    ::testing::Values(
        UriCase{
            {{"user", "clerk"}, {"password", "s3cret"}, {"dbname", "chop"}, {"host", "db.example"}, {"port", "5432"}},
            "postgresql://clerk@db.example:5432/chop"},
        UriCase{{{"dbname", "чоп"},
                 {"host", "a.example,b.example"},
                 {"port", "5432,5433"},
                 {"target_session_attrs", "read-write"}},
                "postgresql://a.example:5432,b.example:5433/%D1%87%D0%BE%D0%BF?target_session_attrs=read-write"},
        UriCase{{{"dbname", "chop"}, {"host", "/run/postgresql"}, {"port", "5444"}},
                "postgresql:///chop?host=%2Frun%2Fpostgresql&port=5444"},
        UriCase{{{"dbname", "chop"}, {"host", "::1"}, {"sslmode", "verify-full"}, {"sslrootcert", "/etc/ca root.crt"}},
                "postgresql://[::1]/chop?sslmode=verify-full&sslrootcert=%2Fetc%2Fca%20root.crt"}));

} // namespace

namespace {

// A link of tens of kilobytes. What the server's first packet carries (the database, the user,
// the application's name, the options) and cannot hold is refused before anything is sent,
// naming the file and the parameter; a long host is named in messages by its start and its end.
TEST(ServerLinkFile, ParametersTooLongForTheServerAreRefusedAndLongNamesAreShortened) {
    TempDir dir;
    const std::string path = dir.Path("chop.mdb");
    const std::string big(60000, 'x');
    const std::pair<std::string, std::string> sent[] = {
        {"postgresql://db.example/chop?application_name=" + big, "application_name"},
        {"postgresql://db.example/" + big, "dbname"},
        {"postgresql://" + big + "@db.example/chop", "user"},
        {"postgresql://db.example/chop?options=-c%20lock_timeout%3D" + big, "options"},
    };
    for (const auto& [uri, parameter] : sent) {
        SCOPED_TRACE(parameter);
        WriteBytes(path, uri + "\n");
        try {
            ReadPgLink(path);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            const std::string message = e.what();
            EXPECT_EQ(e.GetKind(), Kind::Damaged);
            EXPECT_NE(message.find(path), std::string::npos) << message.substr(0, 300);
            EXPECT_NE(message.find(parameter), std::string::npos) << message.substr(0, 300);
            EXPECT_EQ(message.find("не отвечает"), std::string::npos) << message.substr(0, 300);
            EXPECT_LT(message.size(), 1000u) << "the long value is not repeated whole";
        }
    }
    WriteBytes(path, "postgresql://" + big + "end:5432/chop\n");
    const std::string server = ReadPgLink(path).ServerName();
    EXPECT_LT(server.size(), 200u);
    EXPECT_EQ(server.rfind("xxxx", 0), 0u) << server;
    EXPECT_NE(server.find("…"), std::string::npos) << server;
    EXPECT_NE(server.find("end:5432"), std::string::npos) << server;
    EXPECT_NE(server.find("60008"), std::string::npos) << "says how long it is: " << server;
}

} // namespace
