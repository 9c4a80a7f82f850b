#include "ui/Label.h"

#include <QFontMetrics>
#include <QLabel>

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel), label_(static_cast<QLabel*>(Widget())) {
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setWordWrap(false);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The base class chose the focus policy before this class existed: a label takes none.
    SetAcceptsFocus(false);
}

QString TLabel::Caption() const {
    return label_->text();
}

void TLabel::SetCaption(const QString& caption) {
    label_->setText(caption);
    AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::Loaded() {
    AdjustSize();
}

void TLabel::FontChanged() {
    AdjustSize();
}

// Keeps the top left corner and measures the text as one line. An empty caption keeps the previous
// size.
void TLabel::AdjustSize() {
    // While loading the stored size stands; the caption and font may still change.
    if (!autoSize_ || Loading() || label_->text().isEmpty()) {
        return;
    }
    const QFontMetrics metrics(label_->font());
    SetBounds(Left(), Top(), metrics.horizontalAdvance(label_->text()), metrics.height());
}
