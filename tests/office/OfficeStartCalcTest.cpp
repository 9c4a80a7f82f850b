// The office the report starts, as a real headless LibreOffice shows it: listening on its user's
// pipe whatever the login holds, in the profile it is given.

#include "OfficeTestKit.h"

#include "office/calc/OfficeProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using arsenal::office::PipeNameFor;
using arsenal::office::testkit::TestOffice;

TEST(OfficeStart, TheOfficeOfALoginOfAnyCharactersListensOnItsPipeInTheProfileGiven) {
    // What the accept string gives meaning to (';' ends a part, ',' and '=' divide one), a quote,
    // a slash, a blank, letters of two bytes; the process number keeps the pipe this test's own.
    const std::string login = "o'brien;urp,name=x/иванов " + std::to_string(::getpid());

    // The kit starts the office through the Calc server, which waits for it on the very pipe it
    // named, and throws when the office listens on another.
    TestOffice office(PipeNameFor(login));
    EXPECT_EQ(office.Server()->StartedProcesses().size(), 1u);
    EXPECT_NE(office.Server()->GetActiveObject(), nullptr) << "nothing answers on " << office.PipeName();
    EXPECT_TRUE(std::filesystem::is_directory(office.Folder() + "/profile/user"))
        << "the office did not make its profile where it was told";
}
