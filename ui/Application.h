#pragma once
// The application object: the title, the icon, the forms it owns (destroyed in reverse order of
// creation), the event loop, and the default display of an error that escapes a handler.

#include "core/Component.h"

#include <QIcon>
#include <QString>

#include <exception>
#include <functional>

class TForm;

class TApplication : public TComponent {
public:
    // The program needs a QApplication first; the title comes from its executable's name.
    TApplication();
    ~TApplication() override;

    // The application icon MAINICON, used by every window.
    void Initialize();

    // Creates a form owned by the application; the first one created becomes the main form.
    template <class T> void CreateForm(T*& reference) {
        reference = nullptr;
        T* form = new T(this);
        reference = form;
        FormCreated(form);
    }

    // Runs the event loop until Terminate; returns at once when there is no main form or the
    // application was told to end already.
    void Run();
    void Terminate();
    // Destroys the forms, the last created first (the end of the program).
    void DestroyForms();
    bool Terminated() const { return terminated_; }

    // The title captions the error boxes and, after each window's own caption, the windows on
    // the taskbar ("База данных — arsenal").
    QString Title() const { return title_; }
    void SetTitle(const QString& title);
    TForm* MainForm() const { return mainForm_; }

    // The default error display: error icon, OK, the title as caption, the message with a full
    // stop added when its last character sorts after ".". The caller's loop goes on.
    void HandleException(const std::exception& error);
    void ShowException(const QString& message);
    // How many errors the default display has shown so far.
    int ErrorsShown() const { return errorsShown_; }

private:
    void FormCreated(TForm* form);

    QString title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    int errorsShown_ = 0;
};

extern TApplication* Application;

namespace arsenal::ui {

// The title from the program file's path: the name without its folder and without everything
// from its first full stop on, every character after the first in lower case.
QString TitleFromFileName(const QString& path);

// The message as the default error display shows it.
QString WithFullStop(const QString& message);

// Runs `action`; an error escaping it goes to ReportError and no further. Every handler of every
// control and every user action of the data-aware controls runs through here.
void RunGuarded(const std::function<void()>& action);
// What each guarded action runs inside (ui/db makes it one action on the server, whose waits
// share their bounds); nested actions run inside the outermost one's.
using ActionScope = std::function<void(const std::function<void()>& action)>;
void SetActionScope(ActionScope scope);
// An error that escaped a handler or an event: shown by the application's default error display,
// or, where no application object exists (a control used on its own), written to the error output.
void ReportError(const std::exception& error);
void ReportUnknownError();
// A message shown the same way: the default error display, else the error output.
void ShowError(const QString& message);

// The application icon MAINICON (32 x 32, 16 colours), with sizes from 16 to 128 scaled from it.
QIcon MainIcon();

} // namespace arsenal::ui
