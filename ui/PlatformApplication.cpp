#include "ui/PlatformApplication.h"

#include "ui/Application.h"

#include <cstdio>

namespace arsenal::ui {

PlatformApplication::PlatformApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
