// The main of the ui suite: the offscreen platform, scripted dialogs whose unexpected boxes fail
// the running test, and an application object for the windows the tests build.

#include "tests/ui/TestMain.h"
#include "tests/ui/UiTesting.h"
#include "ui/StandardClasses.h"
#include "ui/db/DataClasses.h"

namespace {
arsenal::ui::ScriptedDialogs* scripted = nullptr;
}

arsenal::ui::ScriptedDialogs& TestDialogs() {
    return *scripted;
}

int main(int argc, char** argv) {
    arsenal::ui::RegisterStandardClasses();
    arsenal::ui::RegisterDataClasses();
    return arsenal::test::RunWithScriptedDialogs(argc, argv, scripted);
}
