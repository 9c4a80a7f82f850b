/*
 * Keeps a file dialog's settings between runs: Execute copies them into a request, passes it to
 * the current Dialogs object, and takes back the file name and filter index only on success.
 */
#include "ui/OpenDialog.h"

#include "ui/Dialogs.h"

#include <stdexcept>

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetOptions(const QStringList& options) {
    // The dialog always behaves as these two say; any other option would promise more.
    static const QStringList known = {QStringLiteral("ofHideReadOnly"), QStringLiteral("ofEnableSizing")};
    // All names are checked before the assignment below, so a refused list leaves options_
    // unchanged; an empty list is accepted.
    for (const QString& option : options) {
        if (!known.contains(option)) {
            throw std::runtime_error("параметр диалога " + option.toStdString() + " не поддерживается");
        }
    }
    options_ = options;
}

bool TOpenDialog::Execute() {
    arsenal::ui::FileOpenRequest request;
    request.title = title_;
    request.filter = filter_;
    request.filterIndex = filterIndex_;
    request.fileName = fileName_;
    request.initialDir = initialDir_;
    if (!arsenal::ui::CurrentDialogs().OpenFile(request)) {
        return false;
    }
    fileName_ = request.fileName;
    filterIndex_ = request.filterIndex;
    return true;
}
