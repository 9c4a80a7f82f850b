#include "ui/db/DBGridStatus.h"

#include "ui/db/DBGridCommands.h"

#include "data/DataSet.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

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
    filter_->setTextFormat(Qt::PlainText);
    position_->setTextFormat(Qt::PlainText);
    lift_->setText(QStringLiteral("✕ Снять фильтр"));
    lift_->setAutoRaise(true);
    lift_->setFocusPolicy(Qt::NoFocus);
    lift_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(lift_, &QToolButton::clicked, this, [this] {
        if (onLift_) {
            onLift_();
        }
    });
    Show(nullptr);
}

void DBGridStatus::Show(const TDataSet* ds) {
    position_->setText(ds ? DescribePosition(*ds) : QString());
    filterFull_ = ds ? DescribeFilter(*ds) : QString();
    const bool filtered = !filterFull_.isEmpty();
    const QString words = QStringLiteral("Фильтр: %1").arg(filterFull_);
    filter_->setText(filtered ? QFontMetrics(filter_->font()).elidedText(words, Qt::ElideRight, kFilterWidth)
                              : QString());
    filter_->setToolTip(filtered ? words : QString());
    filter_->setVisible(filtered);
    lift_->setVisible(filtered);
    lift_->setToolTip(filtered ? QStringLiteral("Показать все строки (Ctrl+Shift+L)") : QString());
    updateGeometry();
}

void DBGridStatus::ShowNote(const QString& note) {
    position_->setText(note);
    updateGeometry();
}

QString DBGridStatus::PositionText() const {
    return position_->text();
}

QString DBGridStatus::FilterText() const {
    return filter_->isVisibleTo(this) ? filter_->toolTip() : QString();
}

} // namespace arsenal::ui
