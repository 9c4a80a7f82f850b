#include "ui/PlatformApplication.h"

#include "ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>

#include <cstdio>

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
        if (Application) {
            Application->HandleException(error);
        } else {
            std::fprintf(stderr, "%s\n", error.what());
        }
    } catch (...) {
        if (Application) {
            Application->ShowException(QStringLiteral("Неизвестная ошибка"));
        }
    }
    return false;
}

} // namespace arsenal::ui
