#include "ui/Application.h"

#include "ui/Dialogs.h"
#include "ui/Form.h"
#include "ui/PaintedIcon.h"
#include "ui/ProgramStyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>

// The application icon MAINICON: 32 x 32 pixels, 16 colours, as XPM source.
#include "ui/resources/MAINICON.xpm"

TApplication* Application = nullptr;

namespace arsenal::ui {

QString TitleFromFileName(const QString& path) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    // The first character may be a surrogate pair; it stays as it is.
    const int first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString WithFullStop(const QString& message) {
    if (message.isEmpty()) {
        return message;
    }
    const QList<uint> codes = message.toUcs4();
    return codes.last() > static_cast<uint>('.') ? message + QLatin1Char('.') : message;
}

QIcon MainIcon() {
    // Built from the compiled-in image: no image reader, so no look-up of image plugins at start.
    // The sizes a title bar or a taskbar asks for, up to a pixel ratio of 2 and more, each scaled
    // from the picture by whole pixels where it can be, so that none is blurred up from 32.
    static const QIcon icon = [] {
        const QImage art = QImage(MAINICON).convertToFormat(QImage::Format_ARGB32);
        QIcon sized;
        for (int size : {16, 24, 32, 48, 64, 96, 128}) {
            sized.addPixmap(QPixmap::fromImage(ScalePixelArt(art, size)));
        }
        return sized;
    }();
    return icon;
}

} // namespace arsenal::ui

TApplication::TApplication() {
    if (QCoreApplication::instance()) {
        title_ = arsenal::ui::TitleFromFileName(QCoreApplication::applicationFilePath());
    }
}

TApplication::~TApplication() {
    // The forms go first, while Application still names this object.
    DestroyForms();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::SetTitle(const QString& title) {
    title_ = title;
    if (qApp) {
        QGuiApplication::setApplicationDisplayName(title_);
    }
}

void TApplication::Initialize() {
    if (qApp) {
        QGuiApplication::setApplicationDisplayName(title_);
        arsenal::ui::InstallProgramStyle();
        QApplication::setWindowIcon(arsenal::ui::MainIcon());
        // Only the main form ends the program, whatever windows remain.
        QApplication::setQuitOnLastWindowClosed(false);
    }
}

void TApplication::DestroyForms() {
    while (ComponentCount() > 0) {
        delete Components(ComponentCount() - 1);
    }
    mainForm_ = nullptr;
}

void TApplication::FormCreated(TForm* form) {
    if (!mainForm_) {
        mainForm_ = form;
    }
}

void TApplication::Run() {
    if (!mainForm_ || terminated_ || !qApp) {
        return;
    }
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    if (running_) {
        QCoreApplication::exit(0);
    }
}

void TApplication::HandleException(const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
}

void TApplication::ShowException(const QString& message) {
    ++errorsShown_;
    arsenal::ui::CurrentDialogs().MessageBox(title_, arsenal::ui::WithFullStop(message), arsenal::ui::MsgIcon::Error,
                                             {arsenal::ui::MsgButton::OK}, arsenal::ui::MsgButton::OK);
}

namespace arsenal::ui {

namespace {
ActionScope actionScope;
}

void SetActionScope(ActionScope scope) {
    actionScope = std::move(scope);
}

void RunGuarded(const std::function<void()>& action) {
    try {
        if (actionScope) {
            actionScope(action);
        } else {
            action();
        }
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportUnknownError();
    }
}

void ReportError(const std::exception& error) {
    if (Application) {
        Application->HandleException(error);
    } else {
        qWarning("%s", error.what());
    }
}

void ReportUnknownError() {
    ShowError(QStringLiteral("Неизвестная ошибка"));
}

void ShowError(const QString& message) {
    if (Application) {
        Application->ShowException(message);
    } else {
        qWarning("%s", qUtf8Printable(message));
    }
}

} // namespace arsenal::ui
