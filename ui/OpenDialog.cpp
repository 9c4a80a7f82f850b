#include "ui/OpenDialog.h"

#include "ui/Dialogs.h"
#include "ui/Streaming.h"

#include <stdexcept>

namespace {

bool SetOpenDialogProperty(TComponent* component, const QString& property, const arsenal::ui::PropertyValue& value) {
    auto* dialog = dynamic_cast<TOpenDialog*>(component);
    if (!dialog) {
        throw std::runtime_error("компонент " + component->Name() + " не является диалогом открытия файла");
    }
    if (property == QLatin1String("Filter")) {
        dialog->SetFilter(value.AsString());
    } else if (property == QLatin1String("FilterIndex")) {
        dialog->SetFilterIndex(value.AsInteger());
    } else if (property == QLatin1String("FileName")) {
        dialog->SetFileName(value.AsString());
    } else if (property == QLatin1String("InitialDir")) {
        dialog->SetInitialDir(value.AsString());
    } else if (property == QLatin1String("Title")) {
        dialog->SetTitle(value.AsString());
    } else if (property == QLatin1String("Options")) {
        dialog->SetOptions(value.AsSet());
    } else {
        return false;
    }
    return true;
}

const bool registered = (arsenal::ui::RegisterComponentClass(
                             QStringLiteral("TOpenDialog"), [](TComponent* owner) { return new TOpenDialog(owner); },
                             SetOpenDialogProperty),
                         true);

} // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {
    (void)registered;
}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetOptions(const QStringList& options) {
    // The dialog always behaves as these two say; any other option would promise more.
    static const QStringList known = {QStringLiteral("ofHideReadOnly"), QStringLiteral("ofEnableSizing")};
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
