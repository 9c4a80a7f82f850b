/*
 * Drives the main window for the form tests and reads back the dialogs it raised. SetUp empties
 * the record and the queued answers before the windows are created, so a box shown while they are
 * built is recorded too. TearDown destroys the windows first and then requires the answer queue to
 * be empty.
 */
#include "tests/forms/FormsFixture.h"

#include "app/Startup.h"
#include "forms/Unit1.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <QApplication>
#include <QTest>

namespace arsenal::test {

std::vector<ui::ScriptedDialogs::Shown> Boxes(ui::ScriptedDialogs::Kind kind) {
    std::vector<ui::ScriptedDialogs::Shown> boxes;
    for (const ui::ScriptedDialogs::Shown& box : Dialogs().Record()) {
        if (box.kind == kind) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

QStringList Messages() {
    QStringList texts;
    for (const ui::ScriptedDialogs::Shown& box : Boxes()) {
        texts << box.text;
    }
    return texts;
}

int BoxCount(ui::ScriptedDialogs::Kind kind) {
    return static_cast<int>(Boxes(kind).size());
}

bool WaitUntilActive(const TForm* form) {
    return QTest::qWaitFor([form] { return QApplication::activeWindow() == form->Widget(); });
}

void FormsTest::SetUp() {
    Dialogs().ClearRecord();
    Dialogs().ClearAnswers();
    app::CreateForms();
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
}

void FormsTest::TearDown() {
    Application->DestroyForms();
    EXPECT_EQ(Dialogs().PendingAnswers(), 0u) << "an expected dialog was not shown";
    // Leftovers are dropped even after the check has failed, so they cannot answer a dialog of the
    // next test.
    Dialogs().ClearAnswers();
}

void FormsTest::Connect(const std::string& file) {
    // The answer has to be queued before the click, which is what opens the dialog.
    Dialogs().AnswerFile(QString::fromStdString(file));
    Click(Form1->Button1);
}

void FormsTest::ConnectFailing(const std::string& file) {
    Dialogs().AnswerFile(QString::fromStdString(file));
    Dialogs().Press(ui::MsgButton::OK);
    Click(Form1->Button1);
}

} // namespace arsenal::test
