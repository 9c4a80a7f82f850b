/*
 * Plays the user's part for the boxes that code under test shows. A test queues answers first, and
 * they share one deque whatever their kind, so the queue also fixes the order in which the boxes
 * must appear. A box calls Note before Take, so it leaves a record even when its answer is missing
 * or a cancel. Take hands over the front answer only if its kind matches, and a file request is
 * changed only after a confirmed answer.
 */
#include "tests/support/ScriptedDialogs.h"

#include <cstdio>
#include <cstdlib>

namespace arsenal::ui {

namespace {

const char* KindName(ScriptedDialogs::Kind kind) {
    switch (kind) {
    case ScriptedDialogs::Kind::Message:
        return "message box";
    case ScriptedDialogs::Kind::FileOpen:
        return "file-open dialog";
    case ScriptedDialogs::Kind::FileSave:
        return "file-save dialog";
    case ScriptedDialogs::Kind::Input:
        return "input box";
    case ScriptedDialogs::Kind::Password:
        return "password box";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "dialog";
}

} // namespace

void ScriptedDialogs::Press(MsgButton button) {
    answers_.push_back({Kind::Message, true, button, {}, 0});
}

void ScriptedDialogs::AnswerFile(const QString& fileName, int filterIndex) {
    answers_.push_back({Kind::FileOpen, true, MsgButton::OK, fileName, filterIndex});
}

// A cancel is queued as an answer of its own kind, so it is matched like a confirmed one: a save
// dialog does not accept it.
void ScriptedDialogs::CancelFile() {
    answers_.push_back({Kind::FileOpen, false, MsgButton::Cancel, {}, 0});
}

void ScriptedDialogs::AnswerSave(const QString& fileName) {
    answers_.push_back({Kind::FileSave, true, MsgButton::OK, fileName, 0});
}

void ScriptedDialogs::CancelSave() {
    answers_.push_back({Kind::FileSave, false, MsgButton::Cancel, {}, 0});
}

void ScriptedDialogs::AnswerText(const QString& text) {
    answers_.push_back({Kind::Input, true, MsgButton::OK, text, 0});
}

void ScriptedDialogs::CancelInput() {
    answers_.push_back({Kind::Input, false, MsgButton::Cancel, {}, 0});
}

void ScriptedDialogs::AnswerPassword(const QString& password) {
    answers_.push_back({Kind::Password, true, MsgButton::OK, password, 0});
}

void ScriptedDialogs::CancelPassword() {
    answers_.push_back({Kind::Password, false, MsgButton::Cancel, {}, 0});
}

// The reference points into shown_ and holds only until the next box is recorded, as push_back may
// move the elements.
ScriptedDialogs::Shown& ScriptedDialogs::Note(Kind kind, const QString& caption) {
    Shown shown;
    shown.kind = kind;
    shown.caption = caption;
    shown_.push_back(shown);
    return shown_.back();
}

// Fills `answer` and returns true only when the front answer is of the asked kind. A mismatch
// leaves the queue as it was: with a button queued and a file dialog shown, the dialog is reported
// and the button still waits for the next message box.
bool ScriptedDialogs::Take(Kind kind, const QString& what, Answer& answer) {
    QString problem;
    if (answers_.empty()) {
        problem = QStringLiteral("unexpected %1 (nothing queued): %2").arg(QLatin1String(KindName(kind)), what);
    } else if (answers_.front().kind != kind) {
        problem = QStringLiteral("a %1 was shown while the next answer is for a %2: %3")
                      .arg(QLatin1String(KindName(kind)), QLatin1String(KindName(answers_.front().kind)), what);
    } else {
        answer = answers_.front();
        answers_.pop_front();
        return true;
    }
    // A handler that returns lets the box go on to its cancelled result; without one the process
    // ends here, and the false below is not reached.
    if (failure_) {
        failure_(problem);
    } else {
        std::fprintf(stderr, "ScriptedDialogs: %s\n", problem.toUtf8().constData());
        std::abort();
    }
    return false;
}

MsgButton ScriptedDialogs::MessageBox(const QString& caption, const QString& text, MsgIcon icon,
                                      const std::vector<MsgButton>& buttons, MsgButton defaultButton) {
    Shown& shown = Note(Kind::Message, caption);
    shown.text = text;
    shown.icon = icon;
    shown.buttons = buttons;
    shown.defaultButton = defaultButton;

    Answer answer{};
    // With no usable answer the box gives Cancel if it offers it, otherwise its first button:
    // {Yes, No} gives Yes, {Yes, Cancel} gives Cancel.
    if (!Take(Kind::Message, caption + QStringLiteral(" / ") + text, answer)) {
        for (MsgButton b : buttons) {
            if (b == MsgButton::Cancel) {
                return b;
            }
        }
        return buttons.empty() ? MsgButton::None : buttons.front();
    }
    bool offered = false;
    for (MsgButton b : buttons) {
        offered = offered || b == answer.button;
    }
    if (!offered && failure_) {
        failure_(QStringLiteral("the queued button is not on the message box: %1").arg(text));
    }
    return answer.button;
}

bool ScriptedDialogs::OpenFile(FileOpenRequest& request) {
    // The request is copied before the answer is applied, so the record keeps the file name and
    // filter the caller passed in.
    Note(Kind::FileOpen, request.title).request = request;

    Answer answer{};
    if (!Take(Kind::FileOpen, request.filter, answer) || !answer.confirmed) {
        return false;
    }
    request.fileName = answer.text;
    if (answer.filterIndex > 0) {
        request.filterIndex = answer.filterIndex;
    }
    return true;
}

bool ScriptedDialogs::SaveFile(FileSaveRequest& request) {
    Note(Kind::FileSave, request.title).save = request;

    Answer answer{};
    if (!Take(Kind::FileSave, request.fileName, answer) || !answer.confirmed) {
        return false;
    }
    request.fileName = answer.text;
    return true;
}

std::optional<QString> ScriptedDialogs::AskText(const QString& caption, const QString& prompt,
                                                const QString& defaultText, const InputCheck& check) {
    Note(Kind::Input, caption).text = prompt;
    // An index rather than the reference from Note, which would dangle once the vector
    // reallocates.
    const size_t at = shown_.size() - 1;
    shown_[at].defaultText = defaultText;

    // Each pass takes one answer, so a check that refuses them all ends when the queue runs dry:
    // Take then reports the box and the result is nullopt.
    for (;;) {
        Answer answer{};
        if (!Take(Kind::Input, caption + QStringLiteral(" / ") + prompt, answer) || !answer.confirmed) {
            return std::nullopt;
        }
        // The check sees the text already cut: of 300 queued characters it is given, and the
        // caller gets, the first 255.
        const QString text = answer.text.left(255);
        // An empty refusal means accepted, so a box without a check takes its first confirmed
        // answer.
        const QString refusal = check ? check(text) : QString();
        if (refusal.isEmpty()) {
            return text;
        }
        // The check may show boxes of its own; the record may have grown.
        shown_[at].refusals << refusal;
    }
}

std::optional<QString> ScriptedDialogs::PasswordBox(const QString& caption, const QString& prompt) {
    Note(Kind::Password, caption).text = prompt;

    Answer answer{};
    if (!Take(Kind::Password, caption + QStringLiteral(" / ") + prompt, answer) || !answer.confirmed) {
        return std::nullopt;
    }
    return answer.text;
}

} // namespace arsenal::ui
