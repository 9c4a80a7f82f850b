#pragma once
// Icons drawn in code at whatever size and device pixel ratio they are shown, so that they stay
// sharp on a high-density screen, and the pixel art of MAINICON scaled by whole pixels.

#include <QIcon>
#include <QImage>

#include <functional>

class QPainter;

namespace arsenal::ui {

// Draws in a box of 16 x 16 units, which the icon scales to the pixels asked for; `mode` tells a
// disabled icon from an enabled one.
using IconPainter = std::function<void(QPainter& painter, QIcon::Mode mode)>;
QIcon PaintedIcon(IconPainter paint);

// Pixel art at `size` pixels: a whole multiple of the picture's size is drawn pixel for pixel
// (no blur); any other size is drawn at a whole multiple at least twice as large and averaged down.
QImage ScalePixelArt(const QImage& source, int size);

} // namespace arsenal::ui
