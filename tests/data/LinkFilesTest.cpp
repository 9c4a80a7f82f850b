// The files libpq reads for a link (the service file, the password file, certificates and keys)
// when one of them is a named pipe or a device, or a password or service file far larger than one
// is: refused at once, naming the file, where libpq would read for ever or for minutes. Each case
// runs in a child process of its own, given a few seconds.

#include "ChildProcess.h"
#include "TestSupport.h"

#include "data/DatabaseError.h"
#include "data/Engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using arsenal::test::SaidInChild;
using arsenal::test::TempDir;
using arsenal::test::WriteBytes;

namespace {

// Checks that opening a link fails quickly, with a message naming the culprit, when a file libpq
// would read is a pipe, a device or enormous. Each Case carries a function that lays out the files
// and environment and returns the text of the link. The test runs that function in the child,
// writes the text to chop.mdb, opens it and hands the error message back to the parent. The parent
// then looks there for the file's path, its kind and the link's name.
struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as googletest requires.
    const char* name;
    // Sets the case up in `dir` (files, the environment of the child) and gives the link's line.
    std::function<std::string(const TempDir& dir)> arrange;
    // May include a subdirectory, as ".postgresql/root.crt" does; the message must hold the full
    // path in double quotes.
    const char* file; // the file named in the message, in dir
    const char* kind;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Opening a pipe for reading blocks until something opens it for writing, and nothing here does.
void Fifo(const TempDir& dir, const char* name) {
    ::mkfifo(dir.Path(name).c_str(), 0600);
}

// A link to the device needs no privileges to create, and reading it never reaches an end. The
// path itself is only a symbolic link, so the kind shows only when the link is followed.
void Zero(const TempDir& dir, const char* name) {
    ::symlink("/dev/zero", dir.Path(name).c_str());
}

class LinkFiles : public ::testing::TestWithParam<Case> {};

TEST_P(LinkFiles, AreRefusedBeforeLibpqReadsThem) {
    TempDir dir;
    const std::optional<std::string> said = SaidInChild(
        [&]() -> std::string {
            // The directory is made before the child starts, so both processes know the same
            // paths. The environment is changed only inside the child, so one case's PGSERVICEFILE
            // or HOME does not leak into the next.
            const std::string link = dir.Path("chop.mdb");
            WriteBytes(link, GetParam().arrange(dir) + "\n");
            try {
                arsenal::data::OpenConnection(link);
                // Holds none of the pieces looked for below, so a connection that succeeds fails
                // the test and shows this word.
                return "connected";
            } catch (const EDatabaseError& e) {
                return e.what();
            }
        },
        std::chrono::seconds(5));
    // Has to be an ASSERT: the checks below dereference the message, and there is none when the
    // child ran out of time.
    ASSERT_TRUE(said) << "still reading after 5 seconds";
    EXPECT_NE(said->find("\"" + dir.Path(GetParam().file) + "\""), std::string::npos) << *said;
    EXPECT_NE(said->find(GetParam().kind), std::string::npos) << *said;
    EXPECT_NE(said->find("chop.mdb"), std::string::npos) << *said;
}

// Pieces of the message, matched as substrings, so the wording around them may change but these
// may not.
const char* const kFifo = "именованный канал (FIFO)";
const char* const kDevice = "файл устройства";
const char* const kHuge = "слишком большой";

// A file of `size` bytes that takes no room on the disk.
void Sparse(const TempDir& dir, const char* name, off_t size) {
    // The file must exist before truncate can stretch it; the stretched part is a hole that reads
    // as zeros. Mode 0600 matters for the password file, since libpq ignores one that the group or
    // others can access.
    WriteBytes(dir.Path(name), "");
    ::truncate(dir.Path(name).c_str(), size);
    ::chmod(dir.Path(name).c_str(), 0600);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LinkFiles,
    ::testing::Values(Case{"service_file_fifo",
                           [](const TempDir& d) {
                               Fifo(d, "services");
                               ::setenv("PGSERVICEFILE", d.Path("services").c_str(), 1);
                               // The link gives only a service name, so the path in the message
                               // has to come from PGSERVICEFILE.
                               return std::string("service=chop");
                           },
                           "services", kFifo},
                      Case{"service_file_zero",
                           [](const TempDir& d) {
                               Zero(d, "services");
                               ::setenv("PGSERVICEFILE", d.Path("services").c_str(), 1);
                               return std::string("service=chop");
                           },
                           "services", kDevice},
                      Case{"system_service_file_fifo",
                           [](const TempDir& d) {
                               // A readable service file without a [chop] section: libpq then goes
                               // on to pg_service.conf in the directory PGSYSCONFDIR names, which
                               // is where the pipe is.
                               WriteBytes(d.Path("own"), "[other]\nhost=/nonexistent\n");
                               ::setenv("PGSERVICEFILE", d.Path("own").c_str(), 1);
                               Fifo(d, "pg_service.conf");
                               ::setenv("PGSYSCONFDIR", d.Dir().c_str(), 1);
                               return std::string("service=chop");
                           },
                           "pg_service.conf", kFifo},
                      Case{"root_certificate_the_service_names",
                           [](const TempDir& d) {
                               Fifo(d, "root.crt");
                               // The service file is an ordinary one, and the pipe is named only
                               // inside it. The check therefore has to take settings from the
                               // service's section as well as from the link.
                               WriteBytes(d.Path("services"),
                                          "[chop]\nhost=localhost\ndbname=chop\nsslmode=verify-full\n"
                                          "sslrootcert=" +
                                              d.Path("root.crt") + "\n");
                               ::setenv("PGSERVICEFILE", d.Path("services").c_str(), 1);
                               return std::string("service=chop");
                           },
                           "root.crt", kFifo},
                      Case{"password_file",
                           [](const TempDir& d) {
                               Zero(d, "pgpass");
                               // The host is a socket directory that does not exist, so the case
                               // needs no server.
                               return "postgresql:///chop?host=/nonexistent&passfile=" + d.Path("pgpass");
                           },
                           "pgpass", kDevice},
                      // libpq reads a password file through to its end before it connects.
                      Case{"password_file_huge",
                           [](const TempDir& d) {
                               // 64 GiB, or 68719476736 bytes. The shift is done in off_t because
                               // it would overflow an int.
                               Sparse(d, "pgpass", off_t{64} << 30);
                               return "postgresql:///chop?host=" + d.Dir() + "&passfile=" + d.Path("pgpass");
                           },
                           "pgpass", kHuge},
                      Case{"service_file_huge",
                           [](const TempDir& d) {
                               Sparse(d, "services", off_t{64} << 30);
                               ::setenv("PGSERVICEFILE", d.Path("services").c_str(), 1);
                               return std::string("service=chop");
                           },
                           "services", kHuge},
                      Case{"client_key",
                           [](const TempDir& d) {
                               Fifo(d, "client.key");
                               // libpq loads a client key only once a server has agreed to SSL,
                               // and port 1 normally has no server. The message can name the key
                               // only if it is examined before connecting.
                               return "postgresql://localhost:1/chop?sslmode=require&sslkey=" + d.Path("client.key");
                           },
                           "client.key", kFifo},
                      Case{"default_root_certificate",
                           [](const TempDir& d) {
                               ::mkdir(d.Path(".postgresql").c_str(), 0700);
                               // The directory must be there before the pipe can be made in it.
                               // Nothing in the link names this file: it is where libpq looks
                               // under the home directory when sslrootcert is not given.
                               Fifo(d, ".postgresql/root.crt");
                               ::setenv("HOME", d.Dir().c_str(), 1);
                               // verify-full is what makes the root certificate necessary, as the
                               // server's certificate is checked against it.
                               return std::string("postgresql://localhost:1/chop?sslmode=verify-full");
                           },
                           ".postgresql/root.crt", kFifo}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

} // namespace
