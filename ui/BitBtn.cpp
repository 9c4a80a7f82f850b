/*
 * Draws the button glyphs in code and applies a button kind to the push button that TButton wraps.
 * The glyph functions give PaintedIcon a drawing routine that picks its colours by icon mode, so a
 * disabled button gets a grey glyph. SetKind then sets icon, caption and default state through the
 * inherited button.
 */
#include "ui/BitBtn.h"

#include "ui/PaintedIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace arsenal::ui {

QIcon OkGlyph() {
    return PaintedIcon([](QPainter& painter, QIcon::Mode mode) {
        const bool disabled = mode == QIcon::Disabled;
        QPainterPath mark;
        mark.moveTo(2, 8);
        mark.lineTo(6, 12);
        mark.lineTo(14, 3);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(
            QPen(disabled ? QColor(128, 128, 128) : QColor(0, 96, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The same path is drawn twice: the pen 4 wide leaves a darker rim of 1 on each side of
        // the lighter stroke 2 wide.
        painter.drawPath(mark);
        painter.setPen(
            QPen(disabled ? QColor(160, 160, 160) : QColor(0, 160, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(mark);
    });
}

QIcon CancelGlyph() {
    return PaintedIcon([](QPainter& painter, QIcon::Mode mode) {
        const QColor ink = mode == QIcon::Disabled ? QColor(0xa0, 0xa0, 0xa0) : QColor(0xb0, 0x18, 0x18);
        painter.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

} // namespace arsenal::ui

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner, new QPushButton) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    if (kind == bkOK) {
        // Replaces the caption set before, so a different text has to be set after the kind.
        SetCaption(QStringLiteral("OK"));
        PushButton()->setIcon(arsenal::ui::OkGlyph());
        SetDefault(true);
    } else {
        PushButton()->setIcon(QIcon());
    }
}
