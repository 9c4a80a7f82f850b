#include "ui/PlatformApplication.h"

#include "ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>

namespace arsenal::ui {

namespace {

bool IsPress(const QEvent* event) {
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

int ErrorsShown() {
    return Application ? Application->ErrorsShown() : 0;
}

} // namespace

// Sees a press after Qt has moved the focus for it and before the widget does.
class PlatformApplication::PressFilter : public QObject {
public:
    explicit PressFilter(PlatformApplication* application) : QObject(application), application_(application) {}
    bool eventFilter(QObject*, QEvent* event) override {
        return IsPress(event) && application_->pressMark_ >= 0 && ErrorsShown() != application_->pressMark_;
    }

private:
    PlatformApplication* application_;
};

PlatformApplication::PlatformApplication(int& argc, char** argv) : QApplication(argc, argv) {
    if (qtTranslator_.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&qtTranslator_);
    }
    installEventFilter(new PressFilter(this));
}

bool PlatformApplication::notify(QObject* receiver, QEvent* event) {
    // Presses nest while an error box runs its own loop; each press keeps its own mark.
    const int outerMark = pressMark_;
    if (IsPress(event) && receiver->isWidgetType()) {
        pressMark_ = ErrorsShown();
    }
    bool handled = false;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportUnknownError();
    }
    pressMark_ = outerMark;
    return handled;
}

} // namespace arsenal::ui
