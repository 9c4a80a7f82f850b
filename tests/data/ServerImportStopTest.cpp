// arsenal-import's server target stopped halfway, and asking for a password: a copy killed, or
// whose server goes away, in the middle of its rows leaves no table; the password comes from
// libpq's password file or PGPASSWORD, or is typed on the terminal without being shown; a link
// holding one is refused and left as it is.

#include "FileChecks.h"
#include "ImportRuns.h"
#include "ServerImportCase.h"

#include "data/DatabaseError.h"
#include "data/import/CopyRegisterToServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace arsenal::test;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The path is the same for each call with one `dir`, so a test calls this once. The tool's error
// output is dropped and its exit status is the only sign of failure; a failed run is reported
// without stopping the test, which then goes on with a path that may hold no file.
std::string Demo(const TempDir& dir, int kontrolRows) {
    const std::string file = dir.Path("demo.mdb");
    const std::string command =
        std::string(ARSENAL_MKDEMO) + " '" + file + "' --kontrol-rows " + std::to_string(kontrolRows) + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return file;
}

// Waits until a COPY into the database has taken some thousands of rows; false when none does.
bool CopyUnderWay(PgServer& server, const std::string& db) {
    // 3000 rounds of 10 ms: gives up after about 30 seconds, plus the time the queries take.
    for (int i = 0; i < 3000; ++i) {
        // The progress view has a row only while a COPY runs, so without one max() is NULL, and
        // coalesce makes it the 0 that stoll can read. The count is visible to other sessions
        // before the commit. At a little over 20000 of 600000 rows the stop lands well inside the
        // copy.
        if (std::stoll(server.One("SELECT coalesce(max(tuples_processed), 0) FROM pg_stat_progress_copy"
                                  " WHERE datname = '" +
                                  db + "'")) > 20000) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The server's backends of the database have all ended (a killed client's included).
bool Idle(PgServer& server, const std::string& db) {
    for (int i = 0; i < 1000; ++i) {
        // The query itself runs in a backend of the same database, so its own pid is left out;
        // otherwise the count would never reach 0.
        if (server.One("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + db +
                       "' AND pid <> pg_backend_pid()") == "0") {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The program's own exit code, -1 when a signal ended it, -2 when the wait itself failed, which
// matches no expected value. SIGKILL therefore gives -1, while the 1 expected after SIGINT shows
// that the tool caught the signal and ended by itself.
int ExitCode(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ServerImportStop : public ServerImportCase {};

TEST_F(ServerImportStop, ACopyKilledOrLosingItsServerHalfwayLeavesNoTable) {
    // Enough rows for the copy to be still running when the poll in CopyUnderWay notices it.
    const std::string source = Demo(dir_, 600000);
    const std::string before = Sha256(source);
    const struct {
        const char* how;
        int signal;
        int exitCode; // -1: ended by the signal
    } stops[] = {{"killed", SIGKILL, -1}, {"interrupted", SIGINT, 1}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.how);
        std::string db;
        const std::string link = NewDatabase(stop.how, &db);
        // The import runs as a process of its own, so that it can be killed without ending the
        // test.
        const pid_t pid = StartImport({source, link});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(CopyUnderWay(Server(), db)) << "the copy did not get under way";
        // Another session sees only committed catalog rows, so an empty list here means that the
        // tables are still inside the copy's open transaction.
        EXPECT_EQ(TablesIn(db), "") << "the tables are seen before the copy is complete";
        ::kill(pid, stop.signal);
        EXPECT_EQ(ExitCode(pid), stop.exitCode);
        // Must come before the look at the tables: the backend of a killed client may live on for
        // a while, and until it has ended an empty list would only say that nothing is committed
        // yet.
        EXPECT_TRUE(Idle(Server(), db));
        EXPECT_EQ(TablesIn(db), "");
    }
    {
        SCOPED_TRACE("the server stopped");
        // A server of its own, because stopping the shared one would take it away from the other
        // tests.
        PgServer own;
        std::string db;
        const std::string link = NewDatabase("gone", &db, &own);
        const pid_t pid = StartImport({source, link});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(CopyUnderWay(own, db)) << "the copy did not get under way";
        own.Stop();
        EXPECT_EQ(ExitCode(pid), 1);
        // The tables can be looked up only once the server runs again; what the broken transaction
        // had written must not show after the restart.
        own.Start();
        EXPECT_EQ(TablesIn(db, own), "");
    }
    EXPECT_EQ(Sha256(source), before);
}

TEST_F(ServerImportStop, ThePasswordComesFromLibpqOrTheTerminalAndIsNeverShown) {
    PgServer& server = Server();
    server.CreateRole("keeper", kKeeperPassword);
    const std::string source = Demo(dir_, 50);
    // The row total is read from the source instead of being written down. It is put in as plain
    // digits, while the tool separates thousands with a blank ("4 032" for nwind.mdb), so the demo
    // register has to stay below 1000 rows.
    const std::string copied =
        "таблиц — 3, строк — " + QueryOne(source, "SELECT (SELECT count(*) FROM Sotrudniki) + (SELECT count(*) FROM "
                                                  "Guns) + (SELECT count(*) FROM Kontrol)");
    const std::string password = kKeeperPassword;
    const std::string passFile = dir_.Path("pgpass");
    // Host, port and database are wildcards, so the line serves whichever database a case creates.
    // The mode 0600 set next is needed: libpq ignores a password file that the group or others can
    // read.
    WriteBytes(passFile, "*:*:*:keeper:" + password + "\n");
    ::chmod(passFile.c_str(), 0600);
    // Keeps libpq away from the password file of whoever runs the tests.
    const std::string noFile = "PGPASSFILE=/nonexistent/arsenal-pgpass";
    // libpq takes PGPASSWORD before it looks at the password file. The cases about the variable
    // therefore point the file at nothing, and the case about the file must not have the variable
    // set.
    const struct {
        const char* how;
        std::vector<std::string> environment;
        int exitCode;
        std::string said;
    } cases[] = {
        {"none anywhere", {"-PGPASSWORD", noFile}, 1, "требует пароль пользователя \"keeper\""},
        {"PGPASSWORD", {"PGPASSWORD=" + password, noFile}, 0, copied},
        {"a wrong PGPASSWORD", {"PGPASSWORD=не тот", noFile}, 1, "не принял"},
        {"the password file", {"-PGPASSWORD", "PGPASSFILE=" + passFile}, 0, copied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string db = server.CreateDatabase("keeper");
        const std::string link = WriteLink(dir_, server.SocketUri(db, "keeper"), db + ".mdb");
        const ToolRun run = RunImport({source, link}, dir_, c.environment);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_TRUE(Contains(run.out + run.err, c.said)) << run.out << run.err;
        // Checked for the failing runs too, since an error message could quote the password as
        // well.
        EXPECT_FALSE(Contains(run.out + run.err, password));
        EXPECT_EQ(TablesIn(db), c.exitCode == 0 ? "Guns Kontrol Sotrudniki" : "");
    }

    // "\n" stands for the Enter key; "\x04" is Ctrl+D, which on an empty line ends the terminal's
    // input, so the tool gets no password at all.
    const struct {
        const char* how;
        std::string typed;
        int exitCode;
        std::string said;
    } typing[] = {
        {"typed", password + "\n", 0, copied},
        {"not given (Ctrl+D)", "\x04", 1, "пароль не введён"},
    };
    for (const auto& t : typing) {
        SCOPED_TRACE(t.how);
        const std::string db = server.CreateDatabase("typed");
        const std::string link = WriteLink(dir_, server.SocketUri(db, "keeper"), db + ".mdb");
        const TerminalRun run = RunImportOnTerminal({source, link}, t.typed);
        EXPECT_EQ(run.exitCode, t.exitCode) << run.shown;
        EXPECT_TRUE(Contains(run.shown, t.said)) << run.shown;
        // What the terminal echoes would be part of `shown`, so this fails if echo is left on
        // during typing.
        EXPECT_FALSE(Contains(run.shown, password)) << "the password was shown as it was typed";
        if (t.exitCode == 0) {
            EXPECT_TRUE(Contains(run.shown, "Копирование таблицы \"Kontrol\": 50 из 50 строк")) << run.shown;
        }
        EXPECT_EQ(TablesIn(db), t.exitCode == 0 ? "Guns Kontrol Sotrudniki" : "");
    }

    // A link that holds the password is refused before anything is asked or made.
    const std::string db = server.CreateDatabase("held");
    // Written out by hand because the link needs a password in it. The host between "@" and "/" is
    // empty; the socket directory and the port follow as parameters.
    const std::string held = WriteLink(dir_,
                                       "postgresql://keeper:secret@/" + db + "?host=" + server.SocketDir() +
                                           "&port=" + std::to_string(server.Port()),
                                       "held.mdb");
    const std::string linkBefore = Sha256(held);
    const ToolRun run = RunImport({source, held}, dir_, {noFile});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "содержит пароль")) << run.err;
    EXPECT_FALSE(Contains(run.out + run.err, "secret"));
    EXPECT_EQ(Sha256(held), linkBefore);
    EXPECT_EQ(TablesIn(db), "");
}

} // namespace

// Once every row is in, the copy is still checked and committed; a stop asked for then (Ctrl+C at
// the tool's terminal, which the progress report passes on) is taken before the commit.
TEST_F(ServerImportStop, AStopAskedAfterTheRowsIsTakenBeforeTheCommit) {
    // A small register will do: the stop below comes at a counted report and not at a moment in
    // time.
    const std::string source = Demo(dir_, 2000);
    std::string db;
    const std::string link = NewDatabase("late", &db);
    int lastTableDone = 0;
    // Kontrol is reported complete twice, first when its rows are in and again during the check.
    // The counter goes up only when both earlier conditions hold, so partial reports and other
    // tables don't count, and the exception comes out of the second report.
    const auto stopLate = [&](const std::string& table, std::int64_t done, std::int64_t total) {
        if (table == "Kontrol" && done == total && ++lastTableDone == 2) {
            throw EDatabaseError("Копирование прервано: копия не записана.");
        }
    };
    // Called in this process and not through the tool, so that the callback can stop the copy at
    // exactly that report.
    EXPECT_THROW(arsenal::data::CopyRegisterToServer(source, link, {}, stopLate, nullptr), EDatabaseError);
    EXPECT_EQ(lastTableDone, 2) << "the check asked whether to stop";
    // A connection still held by this process would count as a backend of the database and make
    // Idle wait in vain.
    arsenal::data::pg::LinkState::CloseAll();
    EXPECT_TRUE(Idle(Server(), db));
    EXPECT_EQ(TablesIn(db), "");
}
