// The main of every end-to-end suite: the offscreen platform, the scripted dialogs (an
// unexpected box fails the running test), and the application object the windows belong to.

#include "app/Startup.h"
#include "tests/forms/FormsFixture.h"
#include "tests/ui/TestMain.h"

namespace arsenal::test {

namespace {
ui::ScriptedDialogs* scripted = nullptr;
}

ui::ScriptedDialogs& Dialogs() {
    return *scripted;
}

} // namespace arsenal::test

int main(int argc, char** argv) {
    arsenal::app::RegisterClasses();
    return arsenal::test::RunWithScriptedDialogs(argc, argv, arsenal::test::scripted);
}
