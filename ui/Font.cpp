#include "ui/Font.h"

namespace arsenal::ui {

namespace {

bool Is(const QString& name, const char* face) {
    return name.compare(QLatin1String(face), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList StandInFamilies(const QString& name) {
    if (Is(name, "MS Sans Serif") || Is(name, "Arial") || Is(name, "Tahoma")) {
        return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};
    }
    if (Is(name, "Times New Roman")) {
        return {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif"), QStringLiteral("Serif")};
    }
    return {name};
}

QFont ToQFont(const TFont& font) {
    QFont result;
    const QStringList families = StandInFamilies(font.Name);
    result.setFamilies(families);
    result.setStyleHint(families.contains(QStringLiteral("Serif")) ? QFont::Serif : QFont::SansSerif);
    // Qt rejects a pixel size of zero or less, so such a height becomes 11, the default of TFont.
    result.setPixelSize(font.Height > 0 ? font.Height : 11);
    result.setBold(font.Bold);
    return result;
}

} // namespace arsenal::ui
