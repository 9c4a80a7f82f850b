// Renders the program's MAINICON picture into the icon-theme files desktops look for:
// <out>/<N>x<N>/apps/arsenal.png for every size given, and <out>/scalable/apps/arsenal.svg.
//
//   arsenal_icon_render MAINICON.xpm OUT 16 24 32 48 ...
//
// The picture is pixel art, scaled as the program scales it for its windows (ScalePixelArt).

#include "ui/PaintedIcon.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

// Both the PNG files and the SVG take this base name, so it must equal the icon name that desktops
// look up.
constexpr const char* kIconName = "arsenal";

// One rectangle per run of equal pixels in a row; transparent pixels are left out.
QString Svg(const QImage& source) {
    QString text;
    QTextStream out(&text);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << source.width() << "\" height=\"" << source.height()
        << "\" viewBox=\"0 0 " << source.width() << ' ' << source.height() << "\" shape-rendering=\"crispEdges\">\n";
    // Each row is scanned on its own, so a rectangle is one pixel high. Equal pixels at x 3 to 6
    // give end = 7 and width 7 - 3 = 4, and the scan resumes at 7.
    for (int y = 0; y < source.height(); ++y) {
        int x = 0;
        while (x < source.width()) {
            const QRgb pixel = source.pixel(x, y);
            int end = x + 1;
            // The comparison covers the alpha byte too, so a transparent and an opaque pixel of
            // the same colour do not share a run.
            while (end < source.width() && source.pixel(end, y) == pixel) {
                ++end;
            }
            // Alpha only decides whether the run is drawn; the fill written below holds red, green
            // and blue alone.
            if (qAlpha(pixel) != 0) {
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x << "\" height=\"1\" fill=\""
                    << QColor::fromRgb(pixel).name(QColor::HexRgb) << "\"/>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    out.flush();
    return text;
}

// Replaces an existing file. A short write counts as a failure just like a file that cannot be
// opened.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Returns 2 for wrong arguments and 1 for a picture that cannot be read or a file that cannot be
// written. Sizes are handled in order, so files written before a failure stay on disk.
int main(int argc, char** argv) {
    // The sizes may be left out; then only the SVG is written.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MAINICON.xpm OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    // A picture that fails to load stays null through the conversion, so the one check below
    // catches it.
    const QImage source = QImage(sourcePath).convertToFormat(QImage::Format_ARGB32);
    if (source.isNull() || source.width() != source.height()) {
        std::fprintf(stderr, "%s: cannot read a square picture from %s\n", argv[0], argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "%s: not an icon size: %s\n", argv[0], argv[i]);
            return 2;
        }
        // arg() replaces both %1 marks, so 48 gives "48x48/apps".
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path =
            out.filePath(folder + QLatin1Char('/') + QLatin1String(kIconName) + QStringLiteral(".png"));
        // The folder has to exist before save(), which creates none; mkpath also succeeds when it
        // is already there.
        if (!out.mkpath(folder) || !arsenal::ui::ScalePixelArt(source, size).save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    const QString svgPath =
        out.filePath(QStringLiteral("scalable/apps/") + QLatin1String(kIconName) + QStringLiteral(".svg"));
    // The SVG is made from the unscaled picture, one unit per source pixel.
    if (!out.mkpath(QStringLiteral("scalable/apps")) || !Write(svgPath, Svg(source).toUtf8())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(svgPath));
        return 1;
    }
    return 0;
}
