/*
 * Turns a dataset's position and filter into a line of two labels and a button. Show and ShowNote
 * store the whole texts, SetRoom stores the width, and each then runs Fit, which alone cuts the
 * texts for the labels. Cutting starts from the stored whole texts, so a line that gets wider
 * shows more again.
 */
#include "ui/db/DBGridStatus.h"

#include "ui/db/DBGridCommands.h"

#include "data/DataSet.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace arsenal::ui {

namespace {

// The filter's words take at most this much of the line; the whole of them is in the tip.
constexpr int kFilterWidth = 260;

} // namespace

DBGridStatus::DBGridStatus(QWidget* parent)
    : QWidget(parent), position_(new QLabel(this)), filter_(new QLabel(this)), lift_(new QToolButton(this)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(4, 0, 4, 0);
    line->setSpacing(6);
    line->addWidget(position_);
    line->addWidget(filter_);
    line->addWidget(lift_);
    // Plain text keeps a filter value holding "<" or tags from being drawn as markup.
    filter_->setTextFormat(Qt::PlainText);
    position_->setTextFormat(Qt::PlainText);
    lift_->setText(QStringLiteral("✕ Снять фильтр"));
    lift_->setAutoRaise(true);
    lift_->setFocusPolicy(Qt::NoFocus);
    lift_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The callback is looked up at the click, so it may be set or replaced after construction;
    // with none set, a click does nothing.
    connect(lift_, &QToolButton::clicked, this, [this] {
        if (onLift_) {
            onLift_();
        }
    });
    // Fit reads the layout's margins and spacing, so this call must follow the layout's creation.
    Show(nullptr);
}

void DBGridStatus::Show(const TDataSet* ds) {
    positionFull_ = ds ? DescribePosition(*ds) : QString();
    filterFull_ = ds ? DescribeFilter(*ds) : QString();
    const bool filtered = !filterFull_.isEmpty();
    filter_->setVisible(filtered);
    lift_->setVisible(filtered);
    lift_->setToolTip(filtered ? QStringLiteral("Показать все строки (Ctrl+Shift+L)") : QString());
    Fit();
}

void DBGridStatus::ShowNote(const QString& note) {
    positionFull_ = note;
    Fit();
}

void DBGridStatus::SetRoom(int width) {
    room_ = width;
    Fit();
}

void DBGridStatus::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Fit();
    }
}

void DBGridStatus::Fit() {
    const QFontMetrics metrics(position_->font());
    const bool filtered = !filterFull_.isEmpty();
    const QString words = QStringLiteral("Фильтр: %1").arg(filterFull_);
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // What the texts may take: the button stays whole, and the position (or a note) keeps at least
    // half of the rest, cut in the middle so that a note still names its field.
    const int texts =
        room_ - margins.left() - margins.right() - (filtered ? lift_->sizeHint().width() + 2 * spacing : 0);
    const int filterWants = filtered ? std::min(metrics.horizontalAdvance(words), kFilterWidth) : 0;
    const QString position =
        metrics.elidedText(positionFull_, Qt::ElideMiddle, std::max(0, std::max(texts - filterWants, texts / 2)));
    position_->setText(position);
    position_->setToolTip(position != positionFull_ ? positionFull_ : QString());
    // The filter gets what the cut position really left: with texts at 400 and a filter wanting
    // 260, the position may take 200, but if it needs only 150 the filter gets 250.
    const int filterRoom = std::min(kFilterWidth, texts - metrics.horizontalAdvance(position));
    filter_->setText(filtered ? metrics.elidedText(words, Qt::ElideRight, std::max(0, filterRoom)) : QString());
    filter_->setToolTip(filtered ? words : QString());
    updateGeometry();
}

QString DBGridStatus::PositionText() const {
    return positionFull_;
}

QString DBGridStatus::FilterText() const {
    // The tip holds the uncut words, prefix included; isVisibleTo answers correctly even while the
    // line itself is not on screen.
    return filter_->isVisibleTo(this) ? filter_->toolTip() : QString();
}

} // namespace arsenal::ui
