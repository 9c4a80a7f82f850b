#pragma once
// The Qt application of the program. Every event is delivered inside a guard: an error that
// escapes the code handling an event is shown by the application's default error display and
// the event loop goes on, as it does for the handlers that run through arsenal::ui::RunGuarded.
//
// A mouse press first moves the focus to the control pressed. When that move runs into an error
// (the control left refused its value, and the error box was shown), the press is dropped, so the
// control pressed neither acts nor stays drawn pressed once the box is gone.

#include <QApplication>
#include <QTranslator>

namespace arsenal::ui {

class PlatformApplication : public QApplication {
public:
    PlatformApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    class PressFilter;
    // Errors shown before the press being delivered now moved the focus; -1 outside a press.
    int pressMark_ = -1;
    // Qt's own dialogs (the file dialog, the buttons of message and input boxes) speak the
    // program's language, whatever the desktop's locale.
    QTranslator qtTranslator_;
};

} // namespace arsenal::ui
