#pragma once
// The program from start to end: the platform, the apartment, the three windows in their order,
// the event loop, and the way out in reverse. The program and the start-up benchmark share it.

#include <functional>

namespace arsenal::app {

struct StartupHooks {
    // Replaces the creation of the windows (start-up steps 3 to 5); tests use it.
    std::function<void()> createForms;
    // Runs once the main window is shown, just before the event loop.
    std::function<void()> beforeLoop;
};

// The classes the stored layouts name, one call per layer, the spreadsheet program the report
// reaches (LibreOffice Calc for Excel's application class), and the prompts the datasets ask
// through the windows' dialogs (a server's password). RunStartup calls it first.
void RegisterClasses();

// Start-up steps 3 to 5: Form1 (the main window), then Form2 and Form3, hidden.
void CreateForms();

// Steps 2 to 7 and the end, on a QApplication that exists already. Returns the exit status:
// 0 when the main window was closed, 1 when creating the windows failed (after the
// "Application Error" box).
int RunStartup(const StartupHooks& hooks = {});

// The whole program: creates the QApplication (step 1) from the program's own name only, since
// the program reads no command line, then RunStartup.
int RunProgram(char* programName, const StartupHooks& hooks = {});

} // namespace arsenal::app
