// At a device pixel ratio of 2: the window icon, the glyphs and the message boxes' icons are drawn
// for the ratio, not blown up from 1.

#include "tests/ui/UiTesting.h"

#include "ui/Application.h"
#include "ui/BitBtn.h"
#include "ui/MessageIcons.h"
#include "ui/QtDialogs.h"
#include "ui/db/DBNavigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

constexpr qreal kRatio = 2;

// Every `block` x `block` square of the picture is of one colour: pixel art scaled by whole pixels.
bool ScaledByWholePixels(const QImage& image, int block) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(x - x % block, y - y % block)) {
                return false;
            }
        }
    }
    return true;
}

// At the ratio, the icon gives a pixmap of the screen's pixels with the detail of one drawn at
// that many pixels.
void ExpectDrawnForTheRatio(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal) {
    const QPixmap shown = icon.pixmap(QSize(size, size), kRatio, mode);
    EXPECT_EQ(shown.devicePixelRatio(), kRatio);
    EXPECT_EQ(shown.size(), QSize(size, size) * kRatio);
    EXPECT_EQ(shown.toImage(), icon.pixmap(QSize(size, size) * kRatio, 1, mode).toImage());
}

// A process's screen gets its pixel ratio once, before its first window: run straight from the
// suite's binary, it is 1. A case then runs itself again in a child process of the binary on a
// screen of twice the pixels, and passes or fails as it does there.
class HighDensity : public ::testing::Test {
protected:
    // Whether the case runs here; when not, it has run at the ratio in the child.
    static bool HereAtTheRatio() {
        if (qApp->devicePixelRatio() == kRatio || qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
            return true;
        }
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        const bool finished = child.waitForFinished(60000);
        const std::string output = child.readAll().toStdString();
        EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
        return false;
    }
};

} // namespace

TEST_F(HighDensity, TheScreenHasAPixelRatioOfTwo) {
    if (!HereAtTheRatio()) {
        return;
    }
    TTestForm form;
    EXPECT_EQ(form.Widget()->devicePixelRatio(), kRatio);
}

TEST_F(HighDensity, TheWindowIconHasEverySizeScaledByWholePixels) {
    if (!HereAtTheRatio()) {
        return;
    }
    TTestForm form;
    const QIcon icon = form.Widget()->windowIcon();
    const QImage art = arsenal::ui::MainIcon().pixmap(QSize(32, 32), 1).toImage();
    for (const int size : {16, 24, 32, 48, 64}) {
        SCOPED_TRACE(size);
        const QPixmap shown = icon.pixmap(QSize(size, size), kRatio);
        EXPECT_EQ(shown.size(), QSize(size, size) * kRatio);
        if (size * kRatio == 32) {
            EXPECT_EQ(shown.toImage().convertToFormat(art.format()), art);
        }
    }
    EXPECT_TRUE(ScaledByWholePixels(icon.pixmap(QSize(32, 32), kRatio).toImage(), 2));
    EXPECT_TRUE(ScaledByWholePixels(icon.pixmap(QSize(64, 64), kRatio).toImage(), 4));
}

TEST_F(HighDensity, TheGlyphsAreDrawnForTheRatio) {
    if (!HereAtTheRatio()) {
        return;
    }
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        SCOPED_TRACE(i);
        ExpectDrawnForTheRatio(arsenal::ui::NavigatorGlyph(static_cast<TNavigateBtn>(i)), 16);
        ExpectDrawnForTheRatio(arsenal::ui::NavigatorGlyph(static_cast<TNavigateBtn>(i)), 16, QIcon::Disabled);
    }
    ExpectDrawnForTheRatio(arsenal::ui::OkGlyph(), 16);
    ExpectDrawnForTheRatio(arsenal::ui::OkGlyph(), 16, QIcon::Disabled);
    // The OK and Cancel buttons of Qt's own dialogs carry the same glyphs.
    for (const QStyle::StandardPixmap button : {QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton}) {
        ExpectDrawnForTheRatio(QApplication::style()->standardIcon(button), 16);
    }
}

TEST_F(HighDensity, MessageBoxIconsAreDrawnForTheRatio) {
    if (!HereAtTheRatio()) {
        return;
    }
    const std::pair<arsenal::ui::MsgIcon, QMessageBox::Icon> kinds[] = {
        {arsenal::ui::MsgIcon::Error, QMessageBox::Critical},
        {arsenal::ui::MsgIcon::Information, QMessageBox::Information},
        {arsenal::ui::MsgIcon::Warning, QMessageBox::Warning},
        {arsenal::ui::MsgIcon::Confirmation, QMessageBox::Question},
    };
    for (const auto& pair : kinds) {
        const auto kind = pair.first;
        const auto qtKind = pair.second;
        SCOPED_TRACE(static_cast<int>(kind));
        ExpectDrawnForTheRatio(arsenal::ui::MessageIcon(kind), 32);
        QPixmap shown;
        WithModal<arsenal::ui::MsgButton>(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->icon(), qtKind);
                shown = box->iconPixmap();
                box->button(QMessageBox::Ok)->click();
            },
            [&] {
                return arsenal::ui::QtDialogs().MessageBox(QStringLiteral("arsenal"), QStringLiteral("Текст"), kind,
                                                           {arsenal::ui::MsgButton::OK}, arsenal::ui::MsgButton::OK);
            });
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.devicePixelRatio(), kRatio);
        const QSize logical = shown.deviceIndependentSize().toSize();
        EXPECT_EQ(shown.toImage(), arsenal::ui::MessageIcon(kind).pixmap(logical * kRatio, 1).toImage());
    }
}
