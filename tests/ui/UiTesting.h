#pragma once
// Helpers of the ui suite: a form built from a layout text written to a temporary file, and the
// real dialogs driven from inside their own modal loop.

#include "tests/support/ScriptedDialogs.h"
#include "ui/Form.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

arsenal::ui::ScriptedDialogs& TestDialogs();

class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent* owner = nullptr) : TForm(owner) {}
};

// Writes `text` to a file of a fresh temporary folder and returns its path.
class LayoutFile {
public:
    explicit LayoutFile(const std::string& text, const QString& name = QStringLiteral("Test.fm"));
    QString Path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

// Runs `drive` on the modal dialog once `open` shows it, from inside the dialog's own loop, so
// that nothing waits on a user; a watchdog closes whatever a failed step leaves open.
template <class Result>
Result WithModal(const std::function<void(QWidget*)>& drive, const std::function<Result()>& open) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the dialog was left open";
            modal->close();
        }
    });
    watchdog.start(5000);
    QTimer::singleShot(0, [drive] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        drive(modal);
    });
    return open();
}
