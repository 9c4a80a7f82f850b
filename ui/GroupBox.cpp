#include "ui/GroupBox.h"

#include <QGroupBox>

TGroupBox::TGroupBox(TComponent* owner) : TControl(owner, new QGroupBox), box_(static_cast<QGroupBox*>(Widget())) {
    // The frame holds controls; it never takes the focus itself.
    SetTabStop(false);
    SetAcceptsFocus(false);
}

QString TGroupBox::Caption() const {
    return box_->title();
}

void TGroupBox::SetCaption(const QString& caption) {
    box_->setTitle(caption);
}
