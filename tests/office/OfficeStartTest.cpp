#include "office/calc/CalcServer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace arsenal::office;

// A new instance that cannot come up is an error naming what failed, within the bounded wait.
TEST(OfficeStart, FailureToStartNamesWhatFailed) {
    struct Case {
        const char* soffice;
        int timeoutMs;
        const char* message;
        size_t started; // an orderly failure is not started again
    };
    // A path that cannot be run counts as no start at all. /bin/false is reported by its exit code
    // 1, while /bin/true, which ends with 0, is reported as not answering on the pipe; its short
    // limit keeps that wait to 1.5 seconds.
    const Case cases[] = {
        {"/nonexistent/libreoffice/soffice", 5000, "/nonexistent/libreoffice/soffice", 0},
        {"/bin/false", 20000, "завершился с кодом 1", 1},
        {"/bin/true", 1500, "не ответил на канале", 1},
    };
    for (const Case& c : cases) {
        CalcServerOptions options;
        options.soffice = c.soffice;
        // The process id keeps test runs going on at the same time from finding each other's pipe.
        options.pipeName = "arsenal-test-nothing-" + std::to_string(getpid());
        options.headless = 1;
        options.startTimeoutMs = c.timeoutMs;
        CalcServer server(options);
        // Finding no running office is an ordinary answer, a null pointer, and not an exception.
        EXPECT_EQ(server.GetActiveObject(), nullptr) << "nothing listens on " << options.pipeName;
        try {
            server.CreateInstance();
            ADD_FAILURE() << c.soffice << " answered";
        } catch (const EOleException& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(server.StartedProcesses().size(), c.started) << c.soffice;
    }
}

// An office that crashes while it comes up is started once more, and only once; what the second
// start ends with is what the error says.
TEST(OfficeStart, AnOfficeThatCrashesAtStartIsStartedOnceMore) {
    struct Case {
        const char* thenExit; // how the starts after the first, crashing one end
        const char* message;
    };
    // Code 134 is how a death by signal is reported: 128 plus 6, the number of SIGABRT.
    const Case cases[] = {
        {"exit 3", "завершился с кодом 3"},
        {"kill -ABRT $$", "завершился с кодом 134"},
    };
    for (const Case& c : cases) {
        arsenal::test::TempDir dir;
        const std::string soffice = dir.Path("soffice");
        const std::string starts = dir.Path("starts");
        // Each run adds a line to the file and then counts the lines. The first run finds 1 and
        // aborts itself; the second finds 2, passes over the kill and ends with the case's own
        // command. The stream is a temporary, so the script is written out and closed before it is
        // run.
        std::ofstream(soffice) << "#!/bin/sh\n"
                               << "echo start >> '" << starts << "'\n"
                               << "[ $(wc -l < '" << starts << "') -eq 1 ] && kill -ABRT $$\n"
                               << c.thenExit << "\n";
        ASSERT_EQ(chmod(soffice.c_str(), 0755), 0);

        CalcServerOptions options;
        options.soffice = soffice;
        options.pipeName = "arsenal-test-crash-" + std::to_string(getpid());
        options.headless = 1;
        options.startTimeoutMs = 20000;
        CalcServer server(options);
        try {
            server.CreateInstance();
            ADD_FAILURE() << c.thenExit << ": answered";
        } catch (const EOleException& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(server.StartedProcesses().size(), 2u) << c.thenExit;
        // The script's own count backs up the server's: a third start would have left a third
        // line.
        EXPECT_EQ(arsenal::test::ReadBytes(starts), "start\nstart\n") << c.thenExit;
    }
}
