/*
 * Runs each dialog modally over the active window and returns once the user closes it.
 */
#pragma once
// The real modal dialogs on Qt Widgets.

#include "ui/Dialogs.h"

namespace arsenal::ui {

class QtDialogs : public Dialogs {
public:
    // With no listed button clicked, returns Cancel if offered, else the first, else None.
    MsgButton MessageBox(const QString& caption, const QString& text, MsgIcon icon,
                         const std::vector<MsgButton>& buttons, MsgButton defaultButton) override;
    bool OpenFile(FileOpenRequest& request) override;
    bool SaveFile(FileSaveRequest& request) override;
    std::optional<QString> AskText(const QString& caption, const QString& prompt, const QString& defaultText,
                                   const InputCheck& check) override;
    // An empty string is an accepted empty line; nullopt means cancelled.
    std::optional<QString> PasswordBox(const QString& caption, const QString& prompt) override;
};

} // namespace arsenal::ui
