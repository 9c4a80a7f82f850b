#pragma once
// The Qt application of the program. Every event is delivered inside a guard: an error that
// escapes the code handling an event is shown by the application's default error display and
// the event loop goes on, as it does for the handlers that run through TApplication::Guard.

#include <QApplication>
#include <QTranslator>

namespace arsenal::ui {

class PlatformApplication : public QApplication {
public:
    PlatformApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Qt's own dialogs (the file dialog, the buttons of message and input boxes) speak the
    // program's language, whatever the desktop's locale.
    QTranslator qtTranslator_;
};

} // namespace arsenal::ui
