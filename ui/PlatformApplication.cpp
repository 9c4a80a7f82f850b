#include "ui/PlatformApplication.h"

#include "ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>

namespace arsenal::ui {

PlatformApplication::PlatformApplication(int& argc, char** argv) : QApplication(argc, argv) {
    if (qtTranslator_.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&qtTranslator_);
    }
}

bool PlatformApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportUnknownError();
    }
    return false;
}

} // namespace arsenal::ui
