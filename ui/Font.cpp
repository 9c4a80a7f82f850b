#include "ui/Font.h"

#include <QFontDatabase>
#include <QStringList>

namespace arsenal::ui {

namespace {

QString FirstInstalled(std::initializer_list<const char*> families, const QString& fallback) {
    const QStringList installed = QFontDatabase::families();
    for (const char* family : families) {
        if (installed.contains(QString::fromLatin1(family), Qt::CaseInsensitive)) {
            return QString::fromLatin1(family);
        }
    }
    return fallback;
}

} // namespace

QString SubstituteFamily(const QString& name) {
    if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0) {
        static const QString sans = FirstInstalled({"Liberation Sans", "DejaVu Sans"}, QStringLiteral("Sans Serif"));
        return sans;
    }
    if (name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0) {
        static const QString serif = FirstInstalled({"Liberation Serif", "DejaVu Serif"}, QStringLiteral("Serif"));
        return serif;
    }
    return name;
}

QFont ToQFont(const TFont& font) {
    QFont result(SubstituteFamily(font.Name));
    result.setPixelSize(font.Height > 0 ? font.Height : 11);
    result.setBold(font.Bold);
    return result;
}

} // namespace arsenal::ui
