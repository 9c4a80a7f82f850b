#include "ui/db/ConnectPrompts.h"

#include "data/Engine.h"
#include "data/ProtectSecrets.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace arsenal::ui {

void InstallConnectPrompts() {
    // A password typed into the box may be anywhere in memory from then on.
    data::ProtectSecrets();
    data::ConnectPrompts prompts;
    prompts.password = [](const std::string& prompt) -> std::optional<std::string> {
        const QString caption = Application ? Application->Title() : QString();
        std::optional<QString> typed = CurrentDialogs().PasswordBox(caption, QString::fromStdString(prompt));
        if (!typed) {
            return std::nullopt;
        }
        QByteArray bytes = typed->toUtf8();
        std::string password(bytes.constData(), static_cast<size_t>(bytes.size()));
        // Only the engine keeps the password now; the copies on the way are overwritten.
        bytes.fill('\0');
        typed->fill(QChar(0));
        return password;
    };
    prompts.confirm = [](const std::string& question) {
        const QString caption = Application ? Application->Title() : QString();
        return CurrentDialogs().MessageBox(caption, QString::fromStdString(question), MsgIcon::Warning,
                                           {MsgButton::Yes, MsgButton::No}, MsgButton::No) == MsgButton::Yes;
    };
    data::SetConnectPrompts(std::move(prompts));
}

} // namespace arsenal::ui
