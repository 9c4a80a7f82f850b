/*
 * Turns a painting function into a QIcon and resizes pixel art. PaintedIcon hands the function to
 * an engine owned by the QIcon, and both direct painting and pixmap requests go through the
 * engine's paint. ScalePixelArt is independent of that path and works on a finished image.
 */
#include "ui/PaintedIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace arsenal::ui {

namespace {

constexpr qreal kUnits = 16;

class PaintedIconEngine : public QIconEngine {
public:
    explicit PaintedIconEngine(IconPainter paint) : paint_(std::move(paint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Each axis is scaled on its own, so a rect that is not square stretches the drawing.
        painter->scale(rect.width() / kUnits, rect.height() / kUnits);
        paint_(*painter, mode);
        painter->restore();
    }

    // Qt asks for the pixels of the screen: `size` is already multiplied by its pixel ratio.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new QPixmap has undefined contents, and the painter covers only its own shapes.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QString key() const override { return QStringLiteral("arsenal-painted"); }
    QIconEngine* clone() const override { return new PaintedIconEngine(paint_); }

private:
    IconPainter paint_;
};

} // namespace

QIcon PaintedIcon(IconPainter paint) {
    return QIcon(new PaintedIconEngine(std::move(paint)));
}

QImage ScalePixelArt(const QImage& source, int size) {
    // Only the width is measured; a source that is not square is stretched into a square.
    const int base = source.width();
    if (base <= 0 || size <= 0) {
        return {};
    }
    if (size % base == 0) {
        return source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // For a 32-pixel source at size 48 the factor stops at 3, since 96 is the first multiple not
    // below 96; the 96-pixel copy is then halved.
    int factor = 1;
    while (base * factor < 2 * size) {
        ++factor;
    }
    const QImage large = source.scaled(base * factor, base * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return large.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace arsenal::ui
