/*
 * Paints the message box pictures as vector shapes in the 16 x 16 unit box that PaintedIcon scales
 * to the requested pixels. MessageIcon picks a painter by kind and wraps it in a lambda that drops
 * the icon mode, so a disabled icon is painted like an enabled one. The painters share no state
 * beyond the QPainter, where pen and brush persist from one shape to the next, so each shape sets
 * what it needs first.
 */
#include "ui/MessageIcons.h"

#include "ui/PaintedIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace arsenal::ui {

namespace {

// A round badge with a darker rim.
void Badge(QPainter& p, const QColor& fill) {
    // The pen is centred on the outline, so the rim reaches 0.4 past the circle: from 0.6 to 15.4,
    // still inside the 16-unit box.
    p.setPen(QPen(fill.darker(140), 0.8));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
}

void PaintError(QPainter& p) {
    Badge(p, QColor(0xd0, 0x30, 0x30));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

void PaintInformation(QPainter& p) {
    Badge(p, QColor(0x2a, 0x64, 0xc8));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 3.6, 2, 2));
    p.drawRoundedRect(QRectF(7, 6.8, 2, 5.8), 0.6, 0.6);
}

void PaintWarning(QPainter& p) {
    QPainterPath triangle;
    triangle.moveTo(8, 1.2);
    triangle.lineTo(15, 14.5);
    triangle.lineTo(1, 14.5);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0x9a, 0x70, 0x00), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xf4, 0xc4, 0x20));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(QRectF(7.1, 5, 1.8, 5.4), 0.6, 0.6);
    p.drawEllipse(QRectF(7.05, 11.2, 1.9, 1.9));
}

void PaintQuestion(QPainter& p) {
    Badge(p, QColor(0x2a, 0x64, 0xc8));
    QPainterPath hook;
    hook.moveTo(5.6, 6.2);
    hook.cubicTo(5.6, 3.0, 10.6, 3.0, 10.6, 6.0);
    hook.cubicTo(10.6, 7.8, 8.0, 8.0, 8.0, 9.8);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Badge leaves its fill brush set, and drawPath would fill the open hook with it.
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The hook ends at 9.8 and its round cap reaches 10.7, so the dot starting at 11.2 stays
    // separate.
    p.drawEllipse(QRectF(7.05, 11.2, 1.9, 1.9));
}

} // namespace

QIcon MessageIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Error:
        return PaintedIcon([](QPainter& p, QIcon::Mode) { PaintError(p); });
    case MsgIcon::Information:
        return PaintedIcon([](QPainter& p, QIcon::Mode) { PaintInformation(p); });
    case MsgIcon::Warning:
        return PaintedIcon([](QPainter& p, QIcon::Mode) { PaintWarning(p); });
    case MsgIcon::Confirmation:
        return PaintedIcon([](QPainter& p, QIcon::Mode) { PaintQuestion(p); });
    case MsgIcon::None:
        break;
    }
    // MsgIcon::None ends here, as would a value outside the enum.
    return {};
}

} // namespace arsenal::ui
