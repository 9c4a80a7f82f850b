#pragma once
// A fixture that builds the three windows as the program does (Form1, then Form2 and Form3,
// hidden), shows the main window and waits until it is active; the windows are destroyed after
// each test, the last created first. Every answer queued on the scripted dialogs must have been
// used by the end of the test. The keys and clicks of the user come from tests/ui/UserInput.h.

#include "tests/support/ScriptedDialogs.h"
#include "tests/ui/UserInput.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TForm;

namespace arsenal::test {

ui::ScriptedDialogs& Dialogs();

// What the scripted dialogs recorded since the record was last cleared, in order: the boxes of
// `kind`, the texts of the message boxes, and how many boxes of `kind` there were.
std::vector<ui::ScriptedDialogs::Shown> Boxes(ui::ScriptedDialogs::Kind kind = ui::ScriptedDialogs::Kind::Message);
QStringList Messages();
int BoxCount(ui::ScriptedDialogs::Kind kind);

// Waits until `form` is the active window itself. (QTest::qWaitForWindowActive does not wait for
// a window that belongs to the main window: Qt counts it active while the main window is.)
[[nodiscard]] bool WaitUntilActive(const TForm* form);

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // "Подключиться к БД" pressed, `file` picked in the file dialog.
    static void Connect(const std::string& file);
    // The same, with the error box the connect is expected to show answered OK.
    static void ConnectFailing(const std::string& file);
};

} // namespace arsenal::test
