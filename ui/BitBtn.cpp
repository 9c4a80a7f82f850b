#include "ui/BitBtn.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace arsenal::ui {

namespace {

QPixmap CheckMark(const QColor& fill, const QColor& edge) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath mark;
    mark.moveTo(2, 8);
    mark.lineTo(6, 12);
    mark.lineTo(14, 3);
    painter.setPen(QPen(edge, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
    painter.setPen(QPen(fill, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
    return pixmap;
}

} // namespace

QIcon OkGlyph() {
    QIcon icon;
    icon.addPixmap(CheckMark(QColor(0, 160, 0), QColor(0, 96, 0)), QIcon::Normal);
    icon.addPixmap(CheckMark(QColor(160, 160, 160), QColor(128, 128, 128)), QIcon::Disabled);
    return icon;
}

} // namespace arsenal::ui

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner, new QPushButton) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    if (kind == bkOK) {
        SetCaption(QStringLiteral("OK"));
        PushButton()->setIcon(arsenal::ui::OkGlyph());
        SetDefault(true);
    } else {
        PushButton()->setIcon(QIcon());
    }
}
