// The connection string is built exactly, and paths that hold separators or quotes survive the
// round trip through the parser as one value.

#include "data/ConnectionString.h"
#include "TestFiles.h"
#include "data/ADODataSet.h"
#include "data/DatabaseError.h"

#include <gtest/gtest.h>

using namespace arsenal::data;

// Spaces inside a path and Cyrillic letters need no quotes, so the value stands bare in the
// string.
TEST(ConnectionString, PlainPathIsWrittenAsIs) {
    EXPECT_EQ(BuildConnectionString("/home/clerk/chop.mdb"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/home/clerk/chop.mdb;Persist Security Info=False");
    EXPECT_EQ(BuildConnectionString("/home/clerk/Мои документы/база ЧОП.mdb"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/home/clerk/Мои документы/база ЧОП.mdb;"
              "Persist Security Info=False");
}

// Covers separators, both kinds of quote and blanks at either end, which the parser would trim
// from an unquoted value.
TEST(ConnectionString, OddPathsRoundTripAsOneValue) {
    const char* paths[] = {
        "/tmp/a b/c d.mdb",        "/tmp/Отдел кадров/Сотрудники.mdb",
        "/tmp/a;b/c.mdb",          "/tmp/x=y/z.mdb",
        "/tmp/\"quoted\"/f.mdb",   "/tmp/it's/f.mdb",
        "/tmp/both \"'\"/f.mdb",   "/tmp/;Provider=Other;/f.mdb",
        " /tmp/leading blank.mdb", "/tmp/trailing blank.mdb ",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        std::string cs = BuildConnectionString(path);
        ConnectionStringPairs pairs = ParseConnectionString(cs);
        // A separator that escaped the quoting would change the number of pairs:
        // "/tmp/;Provider=Other;/f.mdb" would be split and bring in a second Provider.
        ASSERT_EQ(pairs.size(), 3u);
        EXPECT_EQ(ConnectionStringValue(pairs, "Provider"), std::string(kJetProvider));
        // The lower-case key shows that looking up a value ignores case.
        EXPECT_EQ(ConnectionStringValue(pairs, "data source"), std::string(path));
        EXPECT_EQ(ConnectionStringValue(pairs, "Persist Security Info"), std::string("False"));
    }
}

// Inside quotes a doubled quote stands for one, so '/a;b''c' gives /a;b'c and its semicolon
// separates nothing. The empty part between the two semicolons adds no pair.
TEST(ConnectionString, ParserTrimsKeysAndAcceptsBothQuotes) {
    ConnectionStringPairs p = ParseConnectionString(" Provider = X ; Data Source='/a;b''c' ;;Extra=\"1\"\"2\"");
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], (std::pair<std::string, std::string>{"Provider", "X"}));
    EXPECT_EQ(p[1], (std::pair<std::string, std::string>{"Data Source", "/a;b'c"}));
    EXPECT_EQ(p[2], (std::pair<std::string, std::string>{"Extra", "1\"2"}));
}

// The three texts are a quote never closed, a part without an equals sign, and text right after a
// closing quote.
TEST(ConnectionString, MalformedTextIsAnError) {
    const char* texts[] = {"Data Source=\"/unclosed", "Provider=X;garbage", "Data Source=\"a\"b"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseConnectionString(text), EDatabaseError);
    }
}

TEST(ConnectionString, OpeningChecksProviderAndDataSource) {
    arsenal::test::TempDir dir;
    // The file name holds a semicolon, an equals sign and quotes on purpose. Written unquoted in
    // the last case, the path ends at "a", and the rest, "b=c 'd'.mdb", parses as a pair of its
    // own, so the error is about a file not found rather than malformed text.
    std::string file = arsenal::test::MakeRegister(dir, "a;b=c 'd'.mdb");
    struct Case {
        std::string connection;
        std::string error; // fragment; empty: opens
    };
    const Case cases[] = {
        {BuildConnectionString(file), ""},
        {"Provider=microsoft.jet.oledb.4.0;Data Source=\"" + file + "\"", ""},
        {"", "База данных не подключена"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + file, "\"Microsoft.ACE.OLEDB.12.0\" не поддерживается"},
        {"Data Source=" + file, "Provider"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False", "Data Source"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file, "не найден"}, // unquoted: the path is cut at ';'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        TADOTable t;
        t.SetConnectionString(c.connection);
        t.SetTableName("Guns");
        // Stays empty when Open succeeds, so an unexpected error shows its text in the comparison
        // below.
        std::string error;
        try {
            t.Open();
        } catch (const EDatabaseError& e) {
            error = e.what();
        }
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(t.RecordCount(), 3);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // A failed Open must not leave the table marked as open.
            EXPECT_FALSE(t.Active());
        }
    }
}
