// The main of the ui suite: the offscreen platform, scripted dialogs whose unexpected boxes fail
// the running test, and an application object for the windows the tests build.

#include "tests/ui/UiTesting.h"

#include "ui/Application.h"
#include "ui/PlatformApplication.h"

#include <gtest/gtest.h>

namespace {
arsenal::ui::ScriptedDialogs* scripted = nullptr;
}

arsenal::ui::ScriptedDialogs& TestDialogs() {
    return *scripted;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    arsenal::ui::PlatformApplication platform(argc, argv);
    testing::InitGoogleTest(&argc, argv);

    arsenal::ui::ScriptedDialogs dialogs;
    dialogs.SetFailureHandler([](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
    scripted = &dialogs;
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
