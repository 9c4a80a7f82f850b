#pragma once
// Every modal interaction of the program goes through one Dialogs object: message boxes and
// confirmations, the file-open and file-save dialogs, the input box and the password box. The
// program uses QtDialogs; tests install ScriptedDialogs (tests/support), which answers from a
// queue and records every box shown.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace arsenal::ui {

enum class MsgIcon { None, Error, Information, Warning, Confirmation };
enum class MsgButton { None, OK, Cancel, Yes, No, Abort, Retry, Ignore };

struct FileOpenRequest {
    QString title;       // empty: the dialog's own title
    QString filter;      // "description|pattern|description|pattern..."
    int filterIndex = 1; // 1-based, in and out
    QString fileName;    // in: where to start; out: the chosen file
    QString initialDir;
};

struct FileSaveRequest {
    QString title;
    QString filter;        // as for FileOpenRequest
    QString fileName;      // in: the name proposed; out: the chosen file
    QString defaultSuffix; // added to a name typed without one ("mdb")
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows a message box and returns the button pressed (closing the box gives Cancel when
    // offered, else the first button).
    virtual MsgButton MessageBox(const QString& caption, const QString& text, MsgIcon icon,
                                 const std::vector<MsgButton>& buttons, MsgButton defaultButton) = 0;
    // Asks for a file; on confirmation updates fileName and filterIndex and returns true.
    virtual bool OpenFile(FileOpenRequest& request) = 0;
    // Asks where to save a new file; true with the chosen name. An existing file is returned like
    // any other: the caller decides, since nothing here may overwrite it.
    virtual bool SaveFile(FileSaveRequest& request) = 0;
    // Asks for a line of text, starting from `defaultText` and checked on OK: a refusal (a
    // sentence; empty when the text will do) is shown in the box, which stays open with the text
    // selected for it to be corrected. The text on OK, nullopt on Cancel or close.
    using InputCheck = std::function<QString(const QString& text)>;
    virtual std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& defaultText,
                                           const InputCheck& check) = 0;
    // The same, where Cancel or close gives `defaultText`.
    QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                     const InputCheck& check = InputCheck()) {
        return AskText(caption, prompt, defaultText, check).value_or(defaultText);
    }
    // Asks for a secret in a masked line: the text on OK, nullopt on Cancel or close. What was
    // typed is never shown, kept or recorded by the box.
    virtual std::optional<QString> PasswordBox(const QString& caption, const QString& prompt) = 0;

    MsgButton ShowMessage(const QString& caption, const QString& text, MsgIcon icon) {
        return MessageBox(caption, text, icon, {MsgButton::OK}, MsgButton::OK);
    }
};

// The Dialogs in use (QtDialogs unless one was installed).
Dialogs& CurrentDialogs();
// Installs `dialogs` (not owned; nullptr goes back to QtDialogs); returns the previous one.
Dialogs* SetDialogs(Dialogs* dialogs);

// The pairs of a filter "desc|pattern|...": a trailing description without pattern is dropped.
struct FilterEntry {
    QString description;
    QString pattern;
};
std::vector<FilterEntry> ParseFilter(const QString& filter);

} // namespace arsenal::ui
