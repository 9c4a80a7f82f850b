/*
 * Starts the program and takes it down again. RunProgram builds the platform object and hands over
 * to RunStartup, which registers the classes, points the global Application at a local object,
 * creates the forms and enters the event loop. Afterwards it destroys the forms, closes the
 * apartment and puts the earlier global back. The hooks let a caller replace the form creation or
 * act just before the loop.
 */
#include "app/Startup.h"

#include "forms/FormClasses.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "office/Apartment.h"
#include "office/calc/CalcServer.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/PlatformApplication.h"
#include "ui/StandardClasses.h"
#include "ui/db/ConnectPrompts.h"
#include "ui/db/DataClasses.h"
#include "ui/db/ServerWait.h"

namespace arsenal::app {

void RegisterClasses() {
    ui::RegisterStandardClasses();
    ui::RegisterDataClasses();
    forms::RegisterFormClasses();
    office::RegisterCalcServer();
    ui::InstallConnectPrompts();
    ui::InstallServerWait();
}

void CreateForms() {
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
}

int RunStartup(const StartupHooks& hooks) {
    TApplication* previous = Application;
    int status = 0;
    RegisterClasses();
    {
        TApplication application;
        Application = &application;
        application.Initialize();
        const bool apartment = office::InitializeApartment();
        bool created = false;
        try {
            if (hooks.createForms) {
                hooks.createForms();
            } else {
                CreateForms();
            }
            // Stays false without an exception when a createForms hook makes no main form: the
            // loop is skipped and the status remains 0.
            created = application.MainForm() != nullptr;
        } catch (const std::exception& error) {
            // No event loop runs yet: a plain box, and the program ends.
            ui::CurrentDialogs().MessageBox(QStringLiteral("Application Error"), QString::fromUtf8(error.what()),
                                            ui::MsgIcon::Error, {ui::MsgButton::OK}, ui::MsgButton::OK);
            status = 1;
        }
        if (created) {
            application.MainForm()->Show();
            if (hooks.beforeLoop) {
                hooks.beforeLoop();
            }
            application.Run();
        }
        // Also reached after a caught exception, so forms made before the failure go too, while
        // the apartment is still open.
        application.DestroyForms();
        if (apartment) {
            office::UninitializeApartment();
        }
    }
    // Comes after the block, so Application still points at the local object while its destructor
    // runs.
    Application = previous;
    return status;
}

int RunProgram(char* programName, const StartupHooks& hooks) {
    int argc = 1;
    char* argv[] = {programName, nullptr};
    ui::PlatformApplication platform(argc, argv);
    return RunStartup(hooks);
}

} // namespace arsenal::app
