#include "office/calc/CalcServer.h"
#include "office/calc/OfficeProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

using namespace arsenal::office;

TEST(OfficeStart, PipeIsNamedAfterTheProgramAndTheUser) {
    std::string name = DefaultPipeName();
    ASSERT_EQ(name.rfind("arsenal-", 0), 0u) << name;
    EXPECT_GT(name.size(), std::string("arsenal-").size());
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    })) << name;
    EXPECT_EQ(CalcServer(CalcServerOptions{}).PipeName(), name);
}

TEST(OfficeStart, ArgumentsListenOnThePipeWithoutStartCentreOrRestore) {
    for (bool headless : {false, true}) {
        OfficeStart start{"/usr/bin/soffice", "arsenal-test", "file:///tmp/profile dir", headless};
        std::vector<std::string> args = OfficeArguments(start);
        auto has = [&](const std::string& a) { return std::find(args.begin(), args.end(), a) != args.end(); };
        EXPECT_EQ(args.front(), "/usr/bin/soffice");
        EXPECT_TRUE(has("--accept=pipe,name=arsenal-test;urp;"));
        EXPECT_TRUE(has("--norestore"));
        EXPECT_TRUE(has("--nodefault"));
        EXPECT_TRUE(has("-env:UserInstallation=file:///tmp/profile dir"));
        EXPECT_EQ(has("--headless"), headless);
    }
}

// A new instance that cannot come up is an error naming what failed, within the bounded wait.
TEST(OfficeStart, FailureToStartNamesWhatFailed) {
    struct Case {
        const char* soffice;
        int timeoutMs;
        const char* message;
    };
    const Case cases[] = {
        {"/nonexistent/libreoffice/soffice", 5000, "/nonexistent/libreoffice/soffice"},
        {"/bin/false", 20000, "завершился с кодом 1"},
        {"/bin/true", 1500, "не ответил на канале"},
    };
    for (const Case& c : cases) {
        CalcServerOptions options;
        options.soffice = c.soffice;
        options.pipeName = "arsenal-test-nothing-" + std::to_string(getpid());
        options.headless = 1;
        options.startTimeoutMs = c.timeoutMs;
        CalcServer server(options);
        EXPECT_EQ(server.GetActiveObject(), nullptr) << "nothing listens on " << options.pipeName;
        try {
            server.CreateInstance();
            ADD_FAILURE() << c.soffice << " answered";
        } catch (const EOleException& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}
