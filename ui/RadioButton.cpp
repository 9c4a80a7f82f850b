#include "ui/RadioButton.h"

#include <QRadioButton>

namespace {

// The whole of the control's rectangle takes the click, not only the circle and the caption.
class RadioWidget : public QRadioButton {
protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

TRadioButton::TRadioButton(TComponent* owner)
    : TControl(owner, new RadioWidget), button_(static_cast<QRadioButton*>(Widget())) {
    button_->setAutoExclusive(true);
    SetTabStop(false);
    // A user action toggles first and then reports the click; only a toggle to checked within
    // that action counts.
    QObject::connect(button_, &QAbstractButton::toggled, button_, [this](bool checked) {
        turnedOn_ = checked;
        SetTabStop(checked);
    });
    QObject::connect(button_, &QAbstractButton::clicked, button_, [this](bool) {
        const bool turnedOn = turnedOn_;
        turnedOn_ = false;
        Fire(turnedOn ? onClick_ : onCheckedClick_);
    });
}

QString TRadioButton::Caption() const {
    return button_->text();
}

void TRadioButton::SetCaption(const QString& caption) {
    button_->setText(caption);
}

bool TRadioButton::Checked() const {
    return button_->isChecked();
}

void TRadioButton::SetChecked(bool checked) {
    button_->setChecked(checked);
    turnedOn_ = false;
}

void TRadioButton::Click() {
    button_->click();
}
