// The main window as the program builds it, and the program's start and end.

#include "tests/forms/FormsFixture.h"

#include "app/Startup.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "ui/Application.h"

#include <QApplication>
#include <QFontInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using arsenal::test::Dialogs;
using arsenal::test::FormsTest;
using arsenal::test::Press;

namespace {

// One row of the expected layout. The bounds are relative to the parent: Button1 at 216, 72 lies
// inside GroupBox1, whose own place is 32, 312 on the form. The labels carry a tabOrder of -1.
struct Placement {
    const char* name;
    const char* parent;
    QRect bounds;
    const char* caption;
    bool enabled;
    int tabOrder;
};

// The stored layout of the main window; labels size themselves, so only their place counts.
const Placement kControls[] = {
    {"Label1", "Form1", {32, 8, 532, 20}, "Вашему вниманию предоставлена реляционная модель базы данных", true, -1},
    {"Label2", "Form1", {120, 32, 355, 20}, "по учету табельного оружия сотрудников ЧОП", true, -1},
    {"Label3", "Form1", {8, 48, 3, 13}, "", true, -1},
    {"GroupBox1", "Form1", {32, 312, 369, 105}, "Выберите таблицу для просмотра", true, 0},
    {"RadioButton1", "GroupBox1", {16, 24, 153, 17}, "Sotrudniki", true, 0},
    {"RadioButton2", "GroupBox1", {16, 48, 113, 17}, "Guns", true, 1},
    {"RadioButton3", "GroupBox1", {16, 72, 113, 17}, "Kontrol", true, 2},
    {"Button1", "GroupBox1", {216, 72, 113, 25}, "Подключиться к БД", true, 3},
    {"Button2", "Form1", {408, 352, 193, 25}, "Отчет в Ecxel", false, 1},
    {"Button3", "Form1", {408, 320, 193, 25}, "Поиск в базе данных", true, 2},
    {"Button4", "Form1", {408, 384, 193, 25}, "Редактировать", false, 3},
};

} // namespace

// Compares the freshly built windows with the stored layout, before any input. The geometry and
// fonts come first, then the focus, then the two hidden windows.
TEST_F(FormsTest, MainWindowStartsAsStored) {
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->Caption(), QStringLiteral("База данных"));
    EXPECT_EQ(QRect(Form1->Left(), Form1->Top(), Form1->Width(), Form1->Height()), QRect(238, 179, 618, 467));
    // The stored rectangle describes the whole window with its frame, so it has to match the frame
    // geometry and not the client area.
    EXPECT_EQ(Form1->Widget()->frameGeometry(), QRect(238, 179, 618, 467));
    EXPECT_EQ(Form1->Font(), TFont());
    EXPECT_EQ(Form1->Widget()->font().pixelSize(), 11);

    for (const Placement& p : kControls) {
        SCOPED_TRACE(p.name);
        // The lookup goes by name and type through the form, also for the controls inside
        // GroupBox1. The two assertions that follow end the test before a missing control or
        // parent is dereferenced.
        auto* control = Form1->FindComponent<TControl>(p.name);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), p.parent);
        EXPECT_EQ(control->Widget()->objectName(), QString::fromLatin1(p.name));
        EXPECT_EQ(control->Left(), p.bounds.left());
        EXPECT_EQ(control->Top(), p.bounds.top());
        if (control->IsWindowed()) {
            EXPECT_EQ(control->Width(), p.bounds.width());
            EXPECT_EQ(control->Height(), p.bounds.height());
        }
        EXPECT_EQ(control->Caption(), QString::fromUtf8(p.caption));
        EXPECT_EQ(control->Enabled(), p.enabled);
        EXPECT_EQ(control->TabOrder(), p.tabOrder);
        // Qt counts a widget visible only when its ancestors are shown too, so this also covers
        // GroupBox1 for the controls within it.
        EXPECT_TRUE(control->Widget()->isVisible());
    }
    // All four buttons are stored as default ones, the disabled Button2 and Button4 included.
    // Which of them Enter presses is therefore a matter of order, tested separately below.
    for (TButton* button : {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4}) {
        EXPECT_TRUE(button->Default()) << button->Name();
    }
    EXPECT_EQ(Form1->Label1->Font().Height, 16);
    EXPECT_EQ(Form1->Label2->Widget()->font().pixelSize(), 16);
    EXPECT_EQ(Form1->Label3->Font(), TFont());
    // The titles fit the window and are not cut.
    for (TLabel* label : {Form1->Label1, Form1->Label2}) {
        const QFontMetrics metrics(label->Widget()->font());
        // The label must be at least as wide as its text in the font in use, and its right edge
        // must stay within the client area.
        EXPECT_GE(label->Width(), metrics.horizontalAdvance(label->Caption())) << label->Name();
        EXPECT_LE(label->Left() + label->Width(), Form1->ClientWidth()) << label->Name();
    }

    EXPECT_TRUE(Form1->RadioButton1->Checked());
    EXPECT_FALSE(Form1->RadioButton2->Checked());
    EXPECT_FALSE(Form1->RadioButton3->Checked());
    EXPECT_TRUE(Form1->RadioButton1->Focused());
    EXPECT_EQ(QApplication::focusWidget(), Form1->RadioButton1->Widget());

    ASSERT_NE(Form2, nullptr);
    ASSERT_NE(Form3, nullptr);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(Form2->Caption(), QStringLiteral("Добавить/Редактировать"));
    EXPECT_EQ(QRect(Form2->Left(), Form2->Top(), Form2->Width(), Form2->Height()), QRect(288, 291, 478, 279));
    EXPECT_EQ(Form3->Caption(), QStringLiteral("Инспектор запросов"));
    EXPECT_EQ(QRect(Form3->Left(), Form3->Top(), Form3->Width(), Form3->Height()), QRect(362, 162, 645, 363));
    EXPECT_EQ(Form3->Font(), (TFont{QStringLiteral("Times New Roman"), 16, true, 204}));
    // QFontInfo describes the font that was actually matched, not the one asked for, so the family
    // differs from the stored Times New Roman checked above.
    EXPECT_TRUE(QFontInfo(Form3->Widget()->font()).family().contains(QStringLiteral("Serif")));
    // SetUp clears the record before it creates the windows, so an empty record means that
    // building them showed no box.
    EXPECT_TRUE(Dialogs().Record().empty());
}

TEST_F(FormsTest, EnterPressesTheFocusedButtonOrButton1) {
    std::vector<std::string> pressed;
    // The recording handlers take the place of the program's own, so a press opens no dialog and
    // needs no queued answer.
    Form1->Button1->SetOnClick([&](TObject*) { pressed.push_back("Button1"); });
    Form1->Button3->SetOnClick([&](TObject*) { pressed.push_back("Button3"); });

    // From "Sotrudniki", as the window starts.
    Press(Qt::Key_Return);
    // The focus is on a radio button, so Enter goes to a default button, and exactly one of the
    // default buttons must answer.
    EXPECT_EQ(pressed, std::vector<std::string>{"Button1"});

    pressed.clear();
    Form1->Button3->SetFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(pressed, std::vector<std::string>{"Button3"});

    // Tab from the radio buttons reaches Button1, then the buttons outside the group; the
    // disabled ones are passed over.
    pressed.clear();
    Form1->RadioButton1->SetFocus();
    // One Tab leaves the whole set of radio buttons: RadioButton2 and RadioButton3 come next in
    // tab order, yet Button1 gets the focus.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(Form1->Button1->Focused());
    Press(Qt::Key_Tab);
    // Button2 has tab order 1 on the form but is disabled, so the focus moves on to Button3 with
    // tab order 2.
    EXPECT_TRUE(Form1->Button3->Focused());
}

TEST_F(FormsTest, ClickingTheCheckedRadioButtonRunsNoHandler) {
    std::vector<std::string> runs;
    for (TRadioButton* radio : {Form1->RadioButton1, Form1->RadioButton2}) {
        // The radio pointer is captured by value because the loop variable is gone when the
        // handler runs; the list is shared by reference.
        radio->SetOnClick([&runs, radio](TObject*) { runs.push_back(radio->Name()); });
    }
    // Anywhere in the control's rectangle, even right of its short caption.
    const QPoint far(140, 8);
    // RadioButton1 is 153 wide, so x = 140 is still inside it.
    QTest::mouseClick(Form1->RadioButton1->Widget(), Qt::LeftButton, Qt::NoModifier, far);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(Form1->RadioButton1->Checked());
    EXPECT_TRUE(Form1->Label3->Caption().isEmpty());
    EXPECT_FALSE(Form1->Button2->Enabled());
    EXPECT_FALSE(Form1->Button4->Enabled());

    // The same click on an unchecked one does run its handler.
    QTest::mouseClick(Form1->RadioButton2->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 8));
    EXPECT_EQ(runs, std::vector<std::string>{"RadioButton2"});
    EXPECT_FALSE(Form1->RadioButton1->Checked());
}

// Closes each secondary window in two ways, through its widget and through the form. Showing it
// again in between proves that the first close left the form alive.
TEST_F(FormsTest, ClosingTheOtherWindowsOnlyHidesThem) {
    for (TForm* form : {static_cast<TForm*>(Form2), static_cast<TForm*>(Form3)}) {
        SCOPED_TRACE(form->Name());
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        form->Widget()->close(); // as the title bar's close button does
        EXPECT_FALSE(form->Visible());
        EXPECT_FALSE(Application->Terminated());
        form->Show();
        EXPECT_TRUE(form->Visible());
        form->Close();
        EXPECT_FALSE(form->Visible());
    }
    EXPECT_TRUE(Form1->Visible());
}

// The program's own routine, from the windows' creation to the end.
TEST(Program, ClosingTheMainWindowEndsTheProgramAndDestroysTheWindowsInReverse) {
    // A plain TEST is used because RunStartup creates and destroys the windows itself. The hook
    // runs once they exist and before the event loop starts.
    std::vector<std::string> destroyed;
    bool otherWindowsShown = false;
    arsenal::app::StartupHooks hooks;
    hooks.beforeLoop = [&] {
        for (TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2), static_cast<TForm*>(Form3)}) {
            // The name is copied into the handler, since the form may no longer be usable when its
            // widget reports its destruction.
            QObject::connect(form->Widget(), &QObject::destroyed,
                             [&destroyed, name = form->Name()] { destroyed.push_back(name); });
        }
        EXPECT_TRUE(Form1->Visible());
        EXPECT_FALSE(Form2->Visible());
        EXPECT_FALSE(Form3->Visible());
        // The window may not be active yet; its focus child is what it will give the focus to.
        EXPECT_EQ(Form1->Widget()->focusWidget(), Form1->RadioButton1->Widget());
        // The editor and the inspector are open when the main window closes: they go with it.
        Form2->Show();
        Form3->Show();
        // The result is carried out of the hook and checked after the run, so a hook that was
        // never called fails the test as well.
        otherWindowsShown = Form2->Visible() && Form3->Visible();
        // The zero timer fires only once the event loop is running, so the close happens inside
        // the loop and is what ends it.
        QTimer::singleShot(0, [] { Form1->Widget()->close(); });
    };
    EXPECT_EQ(arsenal::app::RunStartup(hooks), 0);
    EXPECT_TRUE(otherWindowsShown);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"Form3", "Form2", "Form1"}));
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Form2, nullptr);
    EXPECT_EQ(Form3, nullptr);
}

namespace {

// A form whose constructor loads whatever file the static path names, so a bad layout fails in the
// middle of creation. The constructor takes only an owner, which is why the path is static and
// must be set before the form is created.
class TBrokenForm : public TForm {
public:
    static QString layout;
    explicit TBrokenForm(TComponent* owner) : TForm(owner) { LoadLayout(layout, "TBrokenForm"); }
};
QString TBrokenForm::layout;

} // namespace

TEST(Program, ABrokenLayoutGivesApplicationErrorAndAFailingStatus) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBrokenForm::layout = dir.filePath(QStringLiteral("Broken.fm"));
    QFile file(TBrokenForm::layout);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The unknown class stands on the third line of this text, which is the line number the error
    // box has to name below.
    file.write("object Broken: TBrokenForm\n  Caption = 'x'\n  object Grid: TNoSuchGrid\n  end\nend\n");
    // Closing flushes the text to disk before the form reads it.
    file.close();

    struct Case {
        const char* what;
        std::function<void()> createForms;
    };
    const Case cases[] = {
        {"the main window",
         [] {
             TBrokenForm* broken = nullptr;
             Application->CreateForm(broken);
         }},
        {"a window after the main window",
         [] {
             // Here Form1 already exists when the second window fails, so the failing start also
             // has to destroy it and reset its pointer.
             Application->CreateForm(Form1);
             TBrokenForm* broken = nullptr;
             Application->CreateForm(broken);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs().ClearRecord();
        // The error box needs an answer ready, or it would count as unexpected.
        Dialogs().Press(arsenal::ui::MsgButton::OK);
        bool loopRan = false;
        arsenal::app::StartupHooks hooks;
        hooks.createForms = c.createForms;
        hooks.beforeLoop = [&] { loopRan = true; };
        EXPECT_NE(arsenal::app::RunStartup(hooks), 0);
        EXPECT_FALSE(loopRan);
        EXPECT_EQ(Form1, nullptr);
        // Exactly one box per case; the assertion also guards the call to front() on the next
        // line.
        ASSERT_EQ(Dialogs().Record().size(), 1u);
        const auto& box = Dialogs().Record().front();
        EXPECT_EQ(box.caption, QStringLiteral("Application Error"));
        EXPECT_TRUE(box.text.contains(QStringLiteral("Broken.fm"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("строка 3"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("TNoSuchGrid"))) << box.text.toStdString();
    }
    // Neither the half-built forms nor the Form1 of the second case may stay in the list of forms.
    EXPECT_TRUE(TForm::Forms().empty());
}
