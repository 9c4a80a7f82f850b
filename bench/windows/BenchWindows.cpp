/*
 * Scripted dialogs are installed first and the application is built in an inner scope, so it is
 * destroyed while they are still in place.
 */
#include "bench/windows/BenchWindows.h"

#include "app/Startup.h"
#include "ui/Application.h"

#include <iostream>

namespace arsenal::bench {

int RunWithWindows(const std::function<int(ui::ScriptedDialogs& dialogs)>& body) {
    ui::ScriptedDialogs dialogs;
    dialogs.SetFailureHandler([](const QString& problem) { std::cerr << problem.toStdString() << "\n"; });
    ui::SetDialogs(&dialogs);
    int status = 0;
    {
        TApplication application;
        Application = &application;
        application.Initialize();
        app::RegisterClasses();
        status = body(dialogs);
        application.DestroyForms();
    }
    // The dialogs object is local, so the pointer to it is withdrawn here.
    ui::SetDialogs(nullptr);
    return status;
}

} // namespace arsenal::bench
