// The main of every end-to-end suite: the offscreen platform, the scripted dialogs (an
// unexpected box fails the running test), and the application object the windows belong to.

#include "tests/forms/FormsFixture.h"

#include "ui/Application.h"
#include "ui/PlatformApplication.h"

#include <gtest/gtest.h>

namespace arsenal::test {

namespace {
ui::ScriptedDialogs* scripted = nullptr;
}

ui::ScriptedDialogs& Dialogs() {
    return *scripted;
}

} // namespace arsenal::test

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    arsenal::ui::PlatformApplication platform(argc, argv);
    testing::InitGoogleTest(&argc, argv);

    arsenal::ui::ScriptedDialogs dialogs;
    dialogs.SetFailureHandler([](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
    arsenal::test::scripted = &dialogs;
    arsenal::ui::SetDialogs(&dialogs);

    int status = 0;
    {
        TApplication application;
        Application = &application;
        application.Initialize();
        status = RUN_ALL_TESTS();
    }
    arsenal::ui::SetDialogs(nullptr);
    return status;
}
