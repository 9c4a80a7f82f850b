// The main of the ui suite: the offscreen platform, scripted dialogs whose unexpected boxes fail
// the running test, and an application object for the windows the tests build.

#include "tests/ui/TestMain.h"
#include "tests/ui/UiTesting.h"

namespace {
arsenal::ui::ScriptedDialogs* scripted = nullptr;
}

arsenal::ui::ScriptedDialogs& TestDialogs() {
    return *scripted;
}

int main(int argc, char** argv) {
    return arsenal::test::RunWithScriptedDialogs(argc, argv, scripted);
}
