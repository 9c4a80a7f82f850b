#pragma once
// Dialogs for tests: every box takes the next queued answer and is recorded. A box with no
// answer queued, or with an answer of the wrong kind, is reported through the failure callback
// (tests make it a test failure; by default the process aborts) and answered as if cancelled,
// so that nothing ever blocks.

#include "ui/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace arsenal::ui {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, FileOpen, FileSave, Input, Password };

    struct Shown {
        Kind kind = Kind::Message;
        QString caption;
        QString text; // message text, or the input or password box's prompt
        MsgIcon icon = MsgIcon::None;
        std::vector<MsgButton> buttons;
        MsgButton defaultButton = MsgButton::None;
        FileOpenRequest request; // the file dialog as it was opened
        FileSaveRequest save;    // the save dialog as it was opened
        QString defaultText;     // the input box's default
        QStringList refusals;    // what the input box's check said of the answers it refused
    };

    // Answers for the boxes to come, in order.
    void Press(MsgButton button);                                  // the next message box
    void AnswerFile(const QString& fileName, int filterIndex = 0); // 0 keeps the filter index
    void CancelFile();
    void AnswerSave(const QString& fileName); // the next save dialog
    void CancelSave();
    void AnswerText(const QString& text);
    void CancelInput();
    void AnswerPassword(const QString& password); // the next password box; never recorded
    void CancelPassword();

    const std::vector<Shown>& Record() const { return shown_; }
    void ClearRecord() { shown_.clear(); }
    size_t PendingAnswers() const { return answers_.size(); }
    void ClearAnswers() { answers_.clear(); }

    // Called with a description of an unexpected box.
    void SetFailureHandler(std::function<void(const QString&)> handler) { failure_ = std::move(handler); }

    MsgButton MessageBox(const QString& caption, const QString& text, MsgIcon icon,
                         const std::vector<MsgButton>& buttons, MsgButton defaultButton) override;
    bool OpenFile(FileOpenRequest& request) override;
    bool SaveFile(FileSaveRequest& request) override;
    // A checked box takes queued answers until one passes the check or cancels, as the user
    // corrects the text in it.
    std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& defaultText,
                                   const InputCheck& check) override;
    std::optional<QString> PasswordBox(const QString& caption, const QString& prompt) override;

private:
    struct Answer {
        Kind kind;
        bool confirmed;
        MsgButton button;
        QString text;
        int filterIndex;
    };
    // Records a box as it is shown; the caller fills in the rest.
    Shown& Note(Kind kind, const QString& caption);
    bool Take(Kind kind, const QString& what, Answer& answer);

    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
    std::function<void(const QString&)> failure_;
};

} // namespace arsenal::ui
