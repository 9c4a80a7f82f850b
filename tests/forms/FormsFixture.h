#pragma once
// A fixture that builds the three windows as the program does (Form1, then Form2 and Form3,
// hidden), shows the main window and waits until it is active; the windows are destroyed after
// each test, the last created first. Every answer queued on the scripted dialogs must have been
// used by the end of the test. The keys and clicks of the user come from tests/ui/UserInput.h.

#include "tests/ui/UserInput.h"
#include "ui/ScriptedDialogs.h"

class TForm;

#include <gtest/gtest.h>

namespace arsenal::test {

ui::ScriptedDialogs& Dialogs();

// Waits until `form` is the active window itself. (QTest::qWaitForWindowActive does not wait for
// a window that belongs to the main window: Qt counts it active while the main window is.)
[[nodiscard]] bool WaitUntilActive(const TForm* form);

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace arsenal::test
