#pragma once
// The font of a control as the stored layouts describe it: a face name, a character height in
// pixels, bold or regular, and a character set. Faces missing here are mapped to installed ones
// with Cyrillic and the same pixel height.

#include <QFont>
#include <QString>
#include <QStringList>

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

// The families that stand in for a face of the layouts, best first: "MS Sans Serif" ->
// "Liberation Sans" (Arial's metrics, so stored widths fit), "DejaVu Sans"; "Times New Roman" ->
// "Liberation Serif", "DejaVu Serif". Any other face stands for itself. Qt takes the first one
// installed when the font is used, without listing every installed font first (that costs a
// visible part of the start-up).
QStringList StandInFamilies(const QString& name);

QFont ToQFont(const TFont& font);

} // namespace arsenal::ui
