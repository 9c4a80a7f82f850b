#pragma once
// The body both window suites' mains share: the offscreen platform, scripted dialogs whose
// unexpected boxes fail the running test, and the application object the windows belong to.
// Header-only, so each suite's main keeps its own accessor for the dialogs.

#include "tests/support/ScriptedDialogs.h"
#include "ui/Application.h"
#include "ui/PlatformApplication.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace arsenal::test {

// Points `scripted` at the dialogs for the duration of the run.
inline int RunWithScriptedDialogs(int argc, char** argv, ui::ScriptedDialogs*& scripted) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt's file dialog keeps its columns and recent folders in the user's settings: each run of
    // the tests starts from none and leaves none behind.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    ui::PlatformApplication platform(argc, argv);
    testing::InitGoogleTest(&argc, argv);

    ui::ScriptedDialogs dialogs;
    dialogs.SetFailureHandler([](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
    scripted = &dialogs;
    ui::SetDialogs(&dialogs);

    int status = 0;
    {
        ::TApplication application;
        ::Application = &application;
        application.Initialize();
        status = RUN_ALL_TESTS();
    }
    ui::SetDialogs(nullptr);
    return status;
}

} // namespace arsenal::test
