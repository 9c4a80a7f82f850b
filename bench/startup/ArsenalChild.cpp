// The program's own start-up routine, ended right after the main window's first paint.

#include "FirstPaint.h"

#include "app/Startup.h"
#include "forms/Unit1.h"
#include "ui/Application.h"

int main(int, char** argv) {
    arsenal::app::StartupHooks hooks;
    hooks.beforeLoop = [] { new FirstPaint(Form1->Widget(), [] { Application->Terminate(); }); };
    return arsenal::app::RunProgram(argv[0], hooks);
}
