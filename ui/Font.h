#pragma once
// The font of a control as the stored layouts describe it: a face name, a character height in
// pixels, bold or regular, and a character set. Faces missing here are mapped to installed ones
// with Cyrillic and the same pixel height.

#include <QFont>
#include <QString>

struct TFont {
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = 11; // character height in pixels (the stored layout writes it negated)
    bool Bold = false;
    int Charset = 1; // DEFAULT_CHARSET; RUSSIAN_CHARSET is 204

    bool operator==(const TFont& other) const {
        return Name == other.Name && Height == other.Height && Bold == other.Bold && Charset == other.Charset;
    }
    bool operator!=(const TFont& other) const { return !(*this == other); }
};

namespace arsenal::ui {

// The installed family that stands in for a face of the layouts ("MS Sans Serif" ->
// "Liberation Sans", else "DejaVu Sans"; "Times New Roman" -> "Liberation Serif"); a face that
// is installed is kept.
QString SubstituteFamily(const QString& name);

QFont ToQFont(const TFont& font);

} // namespace arsenal::ui
