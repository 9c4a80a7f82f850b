// The application object: title, error display, handler guard; the controls' own rules; the
// scripted dialogs that every window test relies on.

#include "tests/ui/UiTesting.h"
#include "tests/ui/UserInput.h"

#include "ui/Application.h"
#include "ui/BitBtn.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

using arsenal::test::Click;
using arsenal::ui::MsgButton;
using arsenal::ui::MsgIcon;
using arsenal::ui::ScriptedDialogs;

// The folder is dropped before the full stop is sought, so dots in "/dir.with.dots/" don't cut the
// title. The first character is kept as it is, not raised: "arsenal" stays small, while
// "ARSENAL.EXE" gives "Arsenal". The lowering covers Cyrillic and accented letters too, and a
// leading dot leaves nothing.
TEST(Title, IsTheFileNameUpToItsFirstFullStopWithTheRestInLowerCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/local/bin/arsenal", "arsenal"},
        {"/opt/ARSENAL.EXE", "Arsenal"},
        {"Project1.exe", "Project1"},
        {"/home/user/my.prog.exe", "my"},
        {"/srv/ПРОГРАММА.bin", "Программа"},
        {"/srv/ÉCOLE", "École"},
        {"/tmp/.hidden", ""},
        {"/dir.with.dots/Tool", "Tool"},
        {"", ""},
    };
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(arsenal::ui::TitleFromFileName(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
    }
}

// The comparison is by character code against '.', 0x2E. Space, '!', ')', ',' and '-' lie below it
// and add nothing; '/' (0x2F), digits, '?' and letters lie above it and get the stop. The emoji
// ends in a surrogate unit, which is far above. An empty message stays empty.
TEST(ErrorDisplay, AddsAFullStopWhenTheLastCharacterSortsAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"Table not found", "Table not found."},
        {"Таблица не найдена", "Таблица не найдена."},
        {"Already ends.", "Already ends."},
        {"Question?", "Question?."}, // '?' sorts after '.'
        {"Wow!", "Wow!"},            // '!' sorts before '.'
        {"(code 5)", "(code 5)"},
        {"a, b,", "a, b,"},
        {"dash-", "dash-"},
        {"path/", "path/."},
        {"42", "42."},
        {"trailing space ", "trailing space "},
        {"emoji 🙂", "emoji 🙂."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(arsenal::ui::WithFullStop(QString::fromUtf8(message)), QString::fromUtf8(shown)) << message;
    }
}

// The second click is the real proof that the loop goes on: the handler must run again and raise a
// second box after the first error was shown.
TEST(ErrorDisplay, AHandlerErrorIsShownWithTheTitleAndTheLoopGoesOn) {
    TTestForm form;
    form.SetBounds(100, 100, 300, 200);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 80, 25);
    int runs = 0;
    button->SetOnClick([&](TObject*) {
        ++runs;
        throw std::runtime_error("Файл base.mdb не найден");
    });
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));

    TestDialogs().ClearRecord();
    // One answer for each click, queued beforehand, because the box is answered while Click is
    // still running.
    TestDialogs().Press(MsgButton::OK);
    TestDialogs().Press(MsgButton::OK);
    Click(button);
    Click(button);

    EXPECT_EQ(runs, 2);
    // ASSERT, since front() on an empty record would be undefined.
    ASSERT_EQ(TestDialogs().Record().size(), 2u);
    const ScriptedDialogs::Shown& box = TestDialogs().Record().front();
    EXPECT_EQ(box.kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(box.caption, Application->Title());
    // Two empty strings would also pass the comparison above, so the title must be shown to hold
    // something.
    EXPECT_FALSE(box.caption.isEmpty());
    EXPECT_EQ(box.text, QStringLiteral("Файл base.mdb не найден."));
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_EQ(box.buttons, std::vector<MsgButton>{MsgButton::OK});
}

namespace {

// An object whose handling of a user event fails, as a control's own Qt code might.
class FailingObject : public QObject {
public:
    // Keeps the pointer without copying the text, so the message must outlive the object; the
    // tests pass string literals.
    explicit FailingObject(const char* message) : message_(message) {}
    bool event(QEvent* e) override {
        // Qt reserves the types below User for itself, so its own events go on to QObject::event
        // and just the one a test sends throws.
        if (e->type() == QEvent::User) {
            throw std::runtime_error(message_);
        }
        return QObject::event(e);
    }

private:
    const char* message_;
};

} // namespace

// The object overrides event() directly, so no control's handler guard stands in between: the
// error has to be caught where events are delivered.
TEST(ErrorDisplay, AnErrorEscapingAnyEventIsShownAndTheLoopGoesOn) {
    FailingObject failing("Сбой при обработке события");
    TestDialogs().ClearRecord();
    TestDialogs().Press(MsgButton::OK);
    // A posted event must come from the heap, as the queue takes ownership of it. sendPostedEvents
    // then delivers it at once, without running a loop.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&failing);
    ASSERT_EQ(TestDialogs().Record().size(), 1u);
    EXPECT_EQ(TestDialogs().Record().front().text, QStringLiteral("Сбой при обработке события."));
    EXPECT_EQ(TestDialogs().Record().front().caption, Application->Title());
}

namespace {

// The warnings Qt's message handler receives while it lives.
class WarningLog {
public:
    // Qt takes a plain function pointer, so the lambda can capture nothing and the lines live in a
    // static list. Each new log empties that list, so two logs must not be alive together.
    // Messages are kept whatever their type.
    WarningLog() {
        lines().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
    }
    // Puts the former handler back, so that messages after the scope go where they went before.
    ~WarningLog() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList seen;
        return seen;
    }

private:
    QtMessageHandler previous_;
};

} // namespace

// Four ways into a guard are tried with the global Application set to null. Each must write the
// bare message once, without the full stop the error box would add, and open no dialog.
TEST(ErrorDisplay, WithoutAnApplicationObjectEveryGuardWritesTheErrorOutAndLetsNothingEscape) {
    TTestForm form;
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetOnClick([](TObject*) { throw std::runtime_error("Сбой обработчика"); });
    FailingObject failing("Сбой события");

    const struct {
        const char* what;
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {"a control's handler", [&] { button->Click(); }, "Сбой обработчика"},
        {"a user action", [] { arsenal::ui::RunGuarded([] { throw std::runtime_error("Сбой действия"); }); },
         "Сбой действия"},
        {"an event",
         [&] {
             // sendEvent delivers synchronously and doesn't take ownership, so the event can live
             // on the stack.
             QEvent event(QEvent::User);
             QCoreApplication::sendEvent(&failing, &event);
         },
         "Сбой события"},
        {"something else thrown", [] { arsenal::ui::RunGuarded([] { throw 42; }); }, "Неизвестная ошибка"},
    };
    // Other tests share this global, so it is put back below. The form and the button were built
    // while it was still set.
    TApplication* application = Application;
    Application = nullptr;
    TestDialogs().ClearRecord();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log for each case, so one case's message can't satisfy the next.
        WarningLog log;
        // Also catches whatever escapes and records it as a failure, so the loop ends normally and
        // Application is restored.
        EXPECT_NO_THROW(c.run());
        // Joining the lines checks the count as well: two messages would contain a '|', and none
        // would give an empty string.
        EXPECT_EQ(WarningLog::lines().join(QLatin1Char('|')).toStdString(), c.message);
    }
    Application = application;
    EXPECT_TRUE(TestDialogs().Record().empty());
}

// The label follows its caption and its font as long as AutoSize is on, growing right and down
// from a fixed top left corner.
TEST(Controls, LabelSizesItselfToItsCaption) {
    TTestForm form;
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(8, 48, 3, 13);
    EXPECT_EQ(QSize(label->Width(), label->Height()), QSize(3, 13)); // an empty caption keeps its size

    label->SetCaption(QStringLiteral("Sotrudniki"));
    const QFontMetrics metrics(label->Widget()->font());
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance(QStringLiteral("Sotrudniki")));
    EXPECT_EQ(label->Height(), metrics.height());
    EXPECT_EQ(label->Left(), 8);
    EXPECT_EQ(label->Top(), 48);

    // The caption stays the same here, so the growth can come from the font change alone.
    const int narrow = label->Width();
    TFont big = label->Font();
    big.Height = 19;
    big.Bold = true;
    label->SetFont(big);
    EXPECT_GT(label->Width(), narrow);

    // The longer caption must leave the width at what the old caption needs in the big font.
    label->SetAutoSize(false);
    label->SetCaption(QStringLiteral("Sotrudniki и ещё немного"));
    EXPECT_EQ(label->Width(), QFontMetrics(label->Widget()->font()).horizontalAdvance(QStringLiteral("Sotrudniki")));
}

// The layouts' two older faces get a substitute, while a face that is installed maps to itself.
// The test needs the three expected families on the machine that runs it.
TEST(Controls, FacesOfTheLayoutsAreMappedToInstalledOnesOfTheSamePixelHeight) {
    struct Case {
        TFont font;
        const char* family;
    };
    const Case cases[] = {
        {{QStringLiteral("MS Sans Serif"), 11, false, 1}, "Liberation Sans"},
        {{QStringLiteral("MS Sans Serif"), 19, true, 1}, "Liberation Sans"},
        {{QStringLiteral("Times New Roman"), 16, true, 204}, "Liberation Serif"},
        {{QStringLiteral("DejaVu Sans Mono"), 13, false, 1}, "DejaVu Sans Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.Name.toStdString() + " " + std::to_string(c.font.Height));
        // QFontInfo describes the font Qt really matched, not the one requested, so a missing
        // family or another size shows up here.
        const QFontInfo info(arsenal::ui::ToQFont(c.font));
        EXPECT_EQ(info.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(info.pixelSize(), c.font.Height);
        EXPECT_EQ(info.bold(), c.font.Bold);
    }
    // Cyrillic is drawn by the stand-in itself, not by a fallback font.
    const QFontMetrics metrics(arsenal::ui::ToQFont(TFont()));
    EXPECT_TRUE(metrics.inFont(QChar(0x0416))); // Ж
}

TEST(Controls, EveryWindowCarriesTheApplicationIconOf32By32In16Colours) {
    const QImage icon = arsenal::ui::MainIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // Counts distinct ARGB values, transparency included. More than 2 rules out a blank or a plain
    // silhouette; at most 16 holds the palette limit.
    std::set<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            colours.insert(icon.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 2u);
    EXPECT_LE(colours.size(), 16u);

    TTestForm form;
    EXPECT_EQ(form.Widget()->windowIcon().pixmap(32, 32).toImage(), icon);
    EXPECT_EQ(QApplication::windowIcon().pixmap(32, 32).toImage(), icon);
}

// Neither the caption nor the default state is set by the test: SetKind(bkOK) has to supply both,
// along with the glyph.
TEST(Controls, OkBitBtnHasItsCaptionGlyphAndIsDefault) {
    TTestForm form;
    auto* button = new TBitBtn(&form);
    button->SetParent(&form);
    button->SetKind(bkOK);
    EXPECT_EQ(button->Caption(), QStringLiteral("OK"));
    EXPECT_TRUE(button->Default());
    // The cast is unchecked and relies on a TBitBtn's widget being a QPushButton.
    auto* push = static_cast<QPushButton*>(button->Widget());
    ASSERT_FALSE(push->icon().isNull());
    const QImage normal = push->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = push->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled);
    // The mark is green while enabled and grey while disabled.
    const QColor centre = normal.pixelColor(6, 11);
    EXPECT_GT(centre.green(), centre.red() + 50);
    const QColor grey = disabled.pixelColor(6, 11);
    EXPECT_LT(std::abs(grey.green() - grey.red()), 20);
}

TEST(Controls, FormGeometryIsTheOuterSize) {
    // The offscreen platform reports a frame of its own: the client area is what remains of the
    // outer size inside it, and the frame sits at the stored position.
    TTestForm form;
    form.SetBounds(238, 179, 618, 467);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    QWidget* w = form.Widget();
    // The frame is measured, not assumed: outer size minus client size, as this platform reports
    // it.
    const QSize frame = w->frameGeometry().size() - w->size();
    // isEmpty is true when either side is zero or less, so a frame is needed in both directions;
    // without one the checks below would prove nothing.
    ASSERT_FALSE(frame.isEmpty()) << "the platform reports no frame";
    EXPECT_EQ(w->frameGeometry(), QRect(238, 179, 618, 467));
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(238, 179, 618, 467));
    EXPECT_EQ(QSize(form.ClientWidth(), form.ClientHeight()), QSize(618, 467) - frame);

    // Controls keep their place and size when the window is resized.
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(408, 384, 193, 25);
    // QWidget::resize sets the client size, so the form's own width becomes 900 plus the frame,
    // while the button is neither moved nor stretched.
    w->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(button->Widget()->geometry(), QRect(408, 384, 193, 25));
    EXPECT_EQ(form.Width(), 900 + frame.width());
}

// The client area comes from the assumed frame: 618 - 16 = 602 wide and 467 - 39 = 428 high. The
// form still gives its outer size as it was set.
TEST(Controls, WithoutAReportedFrameTheFrameIsTakenAs16By39) {
    TTestForm form;
    // Set before the window is shown, because changing window flags hides a visible widget.
    form.Widget()->setWindowFlag(Qt::FramelessWindowHint);
    form.SetBounds(238, 179, 618, 467);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));
    EXPECT_EQ(form.Widget()->geometry(), QRect(238, 179, 602, 428));
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), QRect(238, 179, 618, 467));
}

// Both probes are owned by the form, but Inner sits inside Outer. Deleting the form must destroy
// Inner first, then Outer, each while its widget still exists.
TEST(Controls, OwnedControlsGoBeforeTheirWindowAndStillReachTheirWidgets) {
    class TProbe : public TControl {
    public:
        TProbe(TComponent* owner, std::vector<std::string>& log) : TControl(owner, new QWidget), log_(log) {}
        // A destructor's body runs before the base class's, so this sees the widget as TControl
        // still holds it.
        ~TProbe() override { log_.push_back(Name() + (Widget() ? " with widget" : " without widget")); }

    private:
        std::vector<std::string>& log_;
    };
    // Declared before the form, because the probes write to it by reference while they are being
    // destroyed.
    std::vector<std::string> log;
    auto* form = new TTestForm;
    auto* outer = new TProbe(form, log);
    outer->SetName("Outer");
    outer->SetParent(form);
    auto* inner = new TProbe(form, log);
    inner->SetName("Inner");
    inner->SetParent(outer);
    // QPointer turns null by itself once the widget is destroyed, which the last check uses to see
    // that the window went too.
    QPointer<QWidget> window = form->Widget();
    delete form;
    EXPECT_EQ(log, (std::vector<std::string>{"Inner with widget", "Outer with widget"}));
    EXPECT_TRUE(window.isNull());
}

// Uses an instance of its own with a collecting failure handler, so the shared dialogs stay
// untouched. The five answers are taken by three kinds of dialog, in the order they were queued.
TEST(Dialogs, ScriptedAnswersAreTakenInOrderAndRecorded) {
    ScriptedDialogs dialogs;
    QStringList failures;
    dialogs.SetFailureHandler([&](const QString& problem) { failures << problem; });

    dialogs.Press(MsgButton::Cancel);
    dialogs.AnswerFile(QStringLiteral("/tmp/base.mdb"), 2);
    dialogs.CancelFile();
    dialogs.AnswerText(QStringLiteral("ПМ"));
    dialogs.CancelInput();

    EXPECT_EQ(dialogs.MessageBox(QStringLiteral("Confirm"), QStringLiteral("Delete record?"), MsgIcon::Confirmation,
                                 {MsgButton::OK, MsgButton::Cancel}, MsgButton::OK),
              MsgButton::Cancel);

    // The request carries data both ways: it gives the dialog its starting values and receives the
    // chosen file and filter.
    arsenal::ui::FileOpenRequest request;
    request.filter = QStringLiteral("Microsoft DataBase|*.mdb|All files|*");
    request.fileName = QStringLiteral("start.mdb");
    EXPECT_TRUE(dialogs.OpenFile(request));
    EXPECT_EQ(request.fileName, QStringLiteral("/tmp/base.mdb"));
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_FALSE(dialogs.OpenFile(request));
    EXPECT_EQ(request.fileName, QStringLiteral("/tmp/base.mdb")); // cancelling changes nothing
    EXPECT_EQ(request.filterIndex, 2);

    EXPECT_EQ(dialogs.InputBox(QStringLiteral("Запрос"), QStringLiteral("Введите Model_guns"), QString()),
              QStringLiteral("ПМ"));
    // A cancelled input box gives back its default text, here "def", so the caller can't tell it
    // from an accepted default.
    EXPECT_EQ(dialogs.InputBox(QStringLiteral("Запрос"), QStringLiteral("Введите FIO"), QStringLiteral("def")),
              QStringLiteral("def"));

    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.PendingAnswers(), 0u);
    ASSERT_EQ(dialogs.Record().size(), 5u);
    EXPECT_EQ(dialogs.Record()[0].text, QStringLiteral("Delete record?"));
    EXPECT_EQ(dialogs.Record()[0].buttons, (std::vector<MsgButton>{MsgButton::OK, MsgButton::Cancel}));
    // The record holds the request from before the answer was applied: start.mdb and filter 1,
    // which the test never set, although the caller's request has since become /tmp/base.mdb and
    // 2.
    EXPECT_EQ(dialogs.Record()[1].request.fileName, QStringLiteral("start.mdb")); // as the dialog opened
    EXPECT_EQ(dialogs.Record()[1].request.filterIndex, 1);
    EXPECT_EQ(dialogs.Record()[3].text, QStringLiteral("Введите Model_guns"));
    EXPECT_EQ(dialogs.Record()[4].defaultText, QStringLiteral("def"));
}

TEST(Dialogs, AnUnexpectedBoxFailsInsteadOfBlocking) {
    ScriptedDialogs dialogs;
    QStringList failures;
    dialogs.SetFailureHandler([&](const QString& problem) { failures << problem; });

    // With nothing queued the box reports a failure and answers Cancel, though OK is its default
    // button, so the code being tested takes the path of refusal.
    EXPECT_EQ(dialogs.MessageBox(QStringLiteral("t"), QStringLiteral("nothing queued"), MsgIcon::Error,
                                 {MsgButton::OK, MsgButton::Cancel}, MsgButton::OK),
              MsgButton::Cancel);
    // A text answer can't serve a file dialog: OpenFile returns false as if cancelled and reports
    // the mismatch.
    dialogs.AnswerText(QStringLiteral("for an input box"));
    arsenal::ui::FileOpenRequest request;
    EXPECT_FALSE(dialogs.OpenFile(request));
    EXPECT_EQ(dialogs.PendingAnswers(), 1u); // the mismatched answer stays for its own box

    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("nothing queued")));
    EXPECT_TRUE(failures[1].contains(QStringLiteral("input box")));
}

// The text is split at '|' and read as description and pattern in turn, so ten parts give five
// entries. A description without a pattern gives no entry, and neither does an empty filter.
TEST(Dialogs, FilterListsArePairs) {
    const auto entries = arsenal::ui::ParseFilter(
        QStringLiteral("Microsoft DataBase|*.mdb|Excel Worksheet|*.xls|Picture file|*.jpg|Blocknot|*.txt|All files|*"));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].description, QStringLiteral("Microsoft DataBase"));
    EXPECT_EQ(entries[0].pattern, QStringLiteral("*.mdb"));
    EXPECT_EQ(entries[4].description, QStringLiteral("All files"));
    EXPECT_EQ(entries[4].pattern, QStringLiteral("*"));
    EXPECT_EQ(arsenal::ui::ParseFilter(QStringLiteral("Only a description")).size(), 0u);
    EXPECT_EQ(arsenal::ui::ParseFilter(QString()).size(), 0u);
}
