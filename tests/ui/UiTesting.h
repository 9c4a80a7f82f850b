#pragma once
// Helpers of the ui suite: a form built from a layout text written to a temporary file.

#include "ui/Form.h"
#include "ui/ScriptedDialogs.h"

#include <QTemporaryDir>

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
