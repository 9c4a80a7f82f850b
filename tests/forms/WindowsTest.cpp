// The three windows as a clerk at the keyboard meets them: the focus is seen on every control
// that takes it, the other windows belong to the main window and come back when asked for, and a
// press that the window refuses leaves nothing drawn pressed.

#include "tests/forms/FormsFixture.h"
#include "tests/support/Registers.h"

#include "forms/SearchResults.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "ui/Application.h"
#include "ui/db/DBEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using arsenal::test::Click;
using arsenal::test::Dialogs;
using arsenal::test::FormsTest;
using arsenal::test::WaitUntilActive;
using arsenal::ui::MsgButton;

namespace {

class WindowsTest : public FormsTest {
protected:
    void ConnectToRegister() {
        Connect(arsenal::test::MakeRegister(folder_, "chop.mdb", arsenal::test::RegisterRows::Windows));
        ASSERT_TRUE(Form1->ADOTable1->Active());
    }
    // "Редактировать" on the Sotrudniki table (a table change first enables the button).
    void OpenEditor() {
        Form1->RadioButton2->Click();
        Form1->RadioButton1->Click();
        Click(Form1->Button4);
        ASSERT_TRUE(WaitUntilActive(Form2));
    }
    void SearchModel() {
        Dialogs().AnswerText(QStringLiteral("ИЖ-71"));
        Click(Form3->BitBtn3);
    }

    arsenal::test::TempDir folder_;
};

// Every control of the window that can take the focus looks different with it.
void ExpectFocusShownOnEveryControl(TForm* form) {
    std::vector<TControl*> controls;
    for (TControl* control : form->TabOrderList()) {
        if (control->CanFocus() && control->Widget()->focusPolicy() != Qt::NoFocus) {
            controls.push_back(control);
        }
    }
    ASSERT_GE(controls.size(), 2u);
    for (size_t i = 0; i < controls.size(); ++i) {
        TControl* control = controls[i];
        SCOPED_TRACE(control->Name());
        controls[i == 0 ? 1 : i - 1]->SetFocus();
        ASSERT_FALSE(control->Focused());
        const QImage away = control->Widget()->grab().toImage();
        control->SetFocus();
        ASSERT_TRUE(control->Focused());
        EXPECT_NE(control->Widget()->grab().toImage(), away);
    }
}

} // namespace

TEST_F(WindowsTest, TheFocusIsSeenOnEveryControlOfEveryWindow) {
    ConnectToRegister();
    ExpectFocusShownOnEveryControl(Form1);
    OpenEditor();
    ExpectFocusShownOnEveryControl(Form2);
    Click(Form1->Button3);
    ASSERT_TRUE(WaitUntilActive(Form3));
    ExpectFocusShownOnEveryControl(Form3);
}

TEST_F(WindowsTest, TheOtherWindowsBelongToTheMainWindowWhoseTaskbarEntryCarriesTheTitle) {
    ConnectToRegister();
    OpenEditor();
    Click(Form1->Button3);
    SearchModel();
    QWindow* main = Form1->Widget()->windowHandle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->transientParent(), nullptr);
    EXPECT_EQ(Form1->Widget()->windowType(), Qt::Window);
    for (TForm* owned : std::initializer_list<TForm*>{Form2, Form3, Form3->Results()}) {
        SCOPED_TRACE(owned->Caption().toStdString());
        ASSERT_TRUE(owned->Visible());
        EXPECT_EQ(owned->Widget()->windowHandle()->transientParent(), main);
        // Tied to its owner and left off the taskbar, with an ordinary window's buttons.
        EXPECT_EQ(owned->Widget()->windowType(), Qt::Dialog);
        EXPECT_TRUE(owned->Widget()->windowFlags().testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
    }
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), Application->Title());
    EXPECT_FALSE(Application->Title().isEmpty());
}

TEST_F(WindowsTest, AMinimisedWindowComesBackWhenItsButtonOrASearchAsksForIt) {
    ConnectToRegister();
    const struct {
        const char* what;
        std::function<TForm*()> window;
        std::function<void()> ask;
    } cases[] = {
        {"the editor", [] { return Form2; }, [] { Click(Form1->Button4); }},
        {"the inspector", [] { return Form3; }, [] { Click(Form1->Button3); }},
        {"the search results", [] { return Form3->Results(); }, [this] { SearchModel(); }},
    };
    OpenEditor();
    Click(Form1->Button3);
    SearchModel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TForm* window = c.window();
        ASSERT_NE(window, nullptr);
        window->Widget()->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Widget()->isMinimized(); }));
        Form1->Widget()->windowHandle()->requestActivate();
        ASSERT_TRUE(WaitUntilActive(Form1));
        c.ask();
        EXPECT_FALSE(window->Widget()->isMinimized());
        EXPECT_TRUE(window->Visible());
        EXPECT_TRUE(WaitUntilActive(window));
    }
}

TEST_F(WindowsTest, APressRefusedByTheBoxBeingLeftActsOnNothingAndIsDrawnUp) {
    ConnectToRegister();
    OpenEditor();
    TDBEdit* id = Form2->DBEdit1; // ID_S: a number
    QPushButton* close = static_cast<QPushButton*>(Form2->Button2->Widget());
    const struct {
        const char* what;
        QAbstractButton* button;
    } cases[] = {{"Закрыть", close}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        id->SetFocus();
        arsenal::test::ReplaceText(id->LineEdit(), QStringLiteral("x"));
        ASSERT_EQ(Form1->ADOTable1->State(), dsEdit);
        ASSERT_TRUE(c.button->isEnabled());
        const QImage up = c.button->grab().toImage();

        Dialogs().ClearRecord();
        Dialogs().Press(MsgButton::OK);
        QTest::mousePress(c.button, Qt::LeftButton);
        ASSERT_EQ(Dialogs().Record().size(), 1u);
        EXPECT_EQ(Dialogs().Record()[0].icon, arsenal::ui::MsgIcon::Error);
        EXPECT_FALSE(c.button->isDown());
        QTest::mouseRelease(c.button, Qt::LeftButton);
        EXPECT_FALSE(c.button->isDown());

        // Nothing was pressed: the editor stays open, the row in editing; the box has the focus
        // back with the text to correct, and the button looks as it did.
        EXPECT_TRUE(Form2->Visible());
        EXPECT_EQ(Form1->ADOTable1->State(), dsEdit);
        EXPECT_TRUE(QTest::qWaitFor([&] { return id->Focused(); }));
        EXPECT_EQ(id->Text(), QStringLiteral("x"));
        EXPECT_EQ(c.button->grab().toImage(), up);
    }

    // The navigator's buttons take no focus, so the box is not left: cancel drops the typed text
    // with the row, and the box shows the stored value, with the focus still in it.
    QToolButton* cancel = Form2->DBNavigator1->Button(nbCancel);
    ASSERT_TRUE(cancel->isEnabled());
    Dialogs().ClearRecord();
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(Dialogs().Record().empty());
    EXPECT_EQ(Form1->ADOTable1->State(), dsBrowse);
    EXPECT_TRUE(id->Focused());
    EXPECT_EQ(id->Text(), QString::fromStdString(Form1->ADOTable1->FieldByName("ID_S")->AsString()));
}
