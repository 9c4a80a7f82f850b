// Enter, the default buttons, the radio buttons and the first focus, on a real window.

#include "tests/ui/UiTesting.h"
#include "tests/ui/UserInput.h"

#include "ui/Button.h"
#include "ui/RadioButton.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using arsenal::test::Press;

namespace {

// Panel: a group box holding two radio buttons and a non-default button, then two default
// buttons on the window; one of them is disabled.
const char* const kLayout = R"(object Panel: TTestForm
  Left = 100
  Top = 100
  Width = 400
  Height = 300
  object Box: TGroupBox
    Left = 8
    Top = 8
    Width = 200
    Height = 120
    TabOrder = 0
    object First: TRadioButton
      Left = 8
      Top = 20
      Width = 100
      Height = 17
      Caption = 'Первый'
      Checked = True
      TabOrder = 0
      TabStop = True
      OnClick = FirstClick
    end
    object Second: TRadioButton
      Left = 8
      Top = 44
      Width = 100
      Height = 17
      Caption = 'Второй'
      TabOrder = 1
      OnClick = SecondClick
    end
    object Plain: TButton
      Left = 8
      Top = 70
      Width = 80
      Height = 25
      Caption = 'Обычная'
      TabOrder = 2
      OnClick = PlainClick
    end
  end
  object Off: TButton
    Left = 220
    Top = 8
    Width = 80
    Height = 25
    Caption = 'Выкл'
    Default = True
    Enabled = False
    TabOrder = 1
    OnClick = OffClick
  end
  object On: TButton
    Left = 220
    Top = 40
    Width = 80
    Height = 25
    Caption = 'Вкл'
    Default = True
    TabOrder = 2
    OnClick = EnabledClick
  end
end
)";

// Where a click lands on a radio button's circle.
const QPoint kIndicator(8, 8);

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = std::make_unique<TTestForm>();
        for (const char* name : {"FirstClick", "SecondClick", "PlainClick", "OffClick", "EnabledClick"}) {
            form_->RegisterHandler(name, [this, name](TObject* sender) {
                auto* control = dynamic_cast<TControl*>(sender);
                pressed_.push_back(std::string(name) + "@" + (control ? control->Name() : "?"));
            });
        }
        LayoutFile file(kLayout);
        form_->LoadLayout(file.Path(), "TTestForm");
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Widget()));
    }

    TControl* Control(const char* name) { return form_->FindComponent<TControl>(name); }
    static void PressEnter(Qt::Key key = Qt::Key_Return) {
        Press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }

    std::unique_ptr<TTestForm> form_;
    std::vector<std::string> pressed_;
};

} // namespace

TEST_F(Keyboard, FirstFocusGoesToTheFirstTabStop) {
    EXPECT_TRUE(Control("First")->Focused());
    // The unchecked radio button is no tab stop: Tab goes from the checked one to the button.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(Control("Plain")->Focused());
    Press(Qt::Key_Tab);
    EXPECT_TRUE(Control("On")->Focused()); // the disabled one is skipped
}

TEST_F(Keyboard, EnterPressesTheFocusedButtonElseTheFirstUsableDefaultButton) {
    struct Case {
        const char* focus;
        Qt::Key key;
        const char* expected;
    };
    const Case cases[] = {
        {"First", Qt::Key_Return, "EnabledClick@On"},  // not a button: the first enabled default button
        {"First", Qt::Key_Enter, "EnabledClick@On"},   // the keypad's Enter alike
        {"Plain", Qt::Key_Return, "PlainClick@Plain"}, // a focused button presses itself, default or not
        {"On", Qt::Key_Return, "EnabledClick@On"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        pressed_.clear();
        Control(c.focus)->SetFocus();
        ASSERT_TRUE(Control(c.focus)->Focused());
        PressEnter(c.key);
        EXPECT_EQ(pressed_, std::vector<std::string>{c.expected});
    }
}

TEST_F(Keyboard, EnterFollowsTheDefaultButtonsAsTheyChange) {
    Control("Off")->SetEnabled(true);
    PressEnter();
    EXPECT_EQ(pressed_, std::vector<std::string>{"OffClick@Off"}); // first in the order of children

    pressed_.clear();
    Control("Off")->SetVisible(false);
    PressEnter();
    EXPECT_EQ(pressed_, std::vector<std::string>{"EnabledClick@On"});

    pressed_.clear();
    Control("On")->SetEnabled(false);
    PressEnter();
    EXPECT_TRUE(pressed_.empty());
}

TEST_F(Keyboard, AControlThatKeepsEnterGetsIt) {
    class TKeeper : public TControl {
    public:
        explicit TKeeper(TComponent* owner) : TControl(owner, new QLineEdit) {}
        bool KeepsEnter() const override { return true; }
    };
    auto* keeper = new TKeeper(form_.get());
    keeper->SetParent(form_.get());
    keeper->SetBounds(220, 80, 100, 20);
    bool returnSeen = false;
    QObject::connect(static_cast<QLineEdit*>(keeper->Widget()), &QLineEdit::returnPressed, [&] { returnSeen = true; });
    keeper->SetFocus();
    PressEnter();
    EXPECT_TRUE(pressed_.empty());
    EXPECT_TRUE(returnSeen);
}

TEST_F(Keyboard, RadioHandlersRunOnlyWhenTheUserTurnsOneOn) {
    auto* first = form_->FindComponent<TRadioButton>("First");
    auto* second = form_->FindComponent<TRadioButton>("Second");

    QTest::mouseClick(first->Widget(), Qt::LeftButton, Qt::NoModifier, kIndicator); // already checked
    EXPECT_TRUE(pressed_.empty());

    QTest::mouseClick(second->Widget(), Qt::LeftButton, Qt::NoModifier, kIndicator);
    EXPECT_EQ(pressed_, std::vector<std::string>{"SecondClick@Second"});
    EXPECT_TRUE(second->Checked());
    EXPECT_FALSE(first->Checked());
    EXPECT_TRUE(second->TabStop());
    EXPECT_FALSE(first->TabStop());

    pressed_.clear();
    QTest::keyClick(second->Widget(), Qt::Key_Space); // checked already
    EXPECT_TRUE(pressed_.empty());

    QTest::keyClick(second->Widget(), Qt::Key_Up); // the arrow moves and checks
    EXPECT_EQ(pressed_, std::vector<std::string>{"FirstClick@First"});
    EXPECT_TRUE(first->Checked());

    pressed_.clear();
    second->SetChecked(true); // from code: no handler
    EXPECT_TRUE(pressed_.empty());
    QTest::mouseClick(second->Widget(), Qt::LeftButton, Qt::NoModifier, kIndicator);
    EXPECT_TRUE(pressed_.empty());
}

TEST_F(Keyboard, ADisabledButtonIgnoresTheMouse) {
    QTest::mouseClick(Control("Off")->Widget(), Qt::LeftButton);
    EXPECT_TRUE(pressed_.empty());
    QTest::mouseClick(Control("On")->Widget(), Qt::LeftButton);
    EXPECT_EQ(pressed_, std::vector<std::string>{"EnabledClick@On"});
}

namespace {

QImage Picture(TControl* control) {
    return control->Widget()->grab().toImage();
}

// The buttons of the panel that show the default button's frame.
std::vector<std::string> DefaultFrames(TForm& form) {
    std::vector<std::string> framed;
    for (const char* name : {"Plain", "Off", "On"}) {
        if (static_cast<QPushButton*>(form.FindComponent<TControl>(name)->Widget())->isDefault()) {
            framed.push_back(name);
        }
    }
    return framed;
}

} // namespace

TEST_F(Keyboard, TheFocusIsDrawnAndMovesVisiblyBetweenButtons) {
    TControl* plain = Control("Plain");
    TControl* on = Control("On");
    plain->SetFocus();
    const QImage plainFocused = Picture(plain);
    const QImage onAway = Picture(on);
    Press(Qt::Key_Tab);
    ASSERT_TRUE(on->Focused());
    EXPECT_NE(Picture(plain), plainFocused);
    EXPECT_NE(Picture(on), onAway);

    // A radio button shows the focus as well.
    auto* first = form_->FindComponent<TRadioButton>("First");
    const QImage firstAway = Picture(first);
    first->SetFocus();
    EXPECT_NE(Picture(first), firstAway);
}

TEST_F(Keyboard, OnlyTheButtonEnterWouldPressShowsTheDefaultFrameAndTheFocusLooksOtherwise) {
    TControl* on = Control("On");
    Control("First")->SetFocus();
    EXPECT_EQ(DefaultFrames(*form_), std::vector<std::string>{"On"}); // the disabled one is passed over
    const QImage onDefault = Picture(on);

    Control("Plain")->SetFocus();
    EXPECT_EQ(DefaultFrames(*form_), std::vector<std::string>{"Plain"}); // a focused button is pressed itself
    const QImage onPlain = Picture(on);

    on->SetFocus();
    EXPECT_EQ(DefaultFrames(*form_), std::vector<std::string>{"On"});
    const QImage onFocused = Picture(on);
    EXPECT_NE(onDefault, onPlain);
    EXPECT_NE(onFocused, onDefault);
    EXPECT_NE(onFocused, onPlain);

    // Enabling a default button that comes first in the window moves the frame to it.
    Control("First")->SetFocus();
    Control("Off")->SetEnabled(true);
    EXPECT_EQ(DefaultFrames(*form_), std::vector<std::string>{"Off"});
}
