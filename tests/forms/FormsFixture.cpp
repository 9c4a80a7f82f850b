#include "tests/forms/FormsFixture.h"

#include "app/Startup.h"
#include "forms/Unit1.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <QApplication>
#include <QTest>

namespace arsenal::test {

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
    Dialogs().ClearAnswers();
}

} // namespace arsenal::test
