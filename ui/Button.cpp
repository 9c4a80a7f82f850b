#include "ui/Button.h"

#include <QPushButton>

TButton::TButton(TComponent* owner) : TButton(owner, new QPushButton) {}

TButton::TButton(TComponent* owner, QPushButton* button) : TControl(owner, button), button_(button) {
    // Enter is the form's business (TForm::HandleEnter), not the push button's.
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { Fire(onClick_); });
}

QString TButton::Caption() const {
    return button_->text();
}

void TButton::SetCaption(const QString& caption) {
    button_->setText(caption);
}

void TButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    // Off a window, the button shows its own setting; on one, the window decides.
    button_->setDefault(isDefault);
    EnterTargetMayHaveChanged();
}

void TButton::ShowDefaultFrame(bool shown) {
    button_->setDefault(shown);
}

void TButton::Click() {
    Fire(onClick_);
}
