/*
 * Sorts the typed letters by script in one pass, then picks a note from what was seen. Digits,
 * signs and spaces are ignored, so text without letters gets no note.
 */
#include "forms/LookalikeLetters.h"

#include <QStringList>

namespace arsenal::forms {

namespace {

// Each Latin letter at the position of its Cyrillic look-alike.
const QString kLatin = QStringLiteral("ABCEHKMOPTXYaceopxy");
const QString kCyrillic = QStringLiteral("АВСЕНКМОРТХУасеорху");

bool IsLatin(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsCyrillic(QChar c) {
    return c.script() == QChar::Script_Cyrillic && c.isLetter();
}

} // namespace

QString LookalikeNote(const QString& typed) {
    QStringList latin;
    bool cyrillic = false;
    // Both flags start true and mean something only once a letter of their script was seen, hence
    // the paired tests below.
    bool latinAllAlike = true;
    bool cyrillicAllAlike = true;
    for (QChar c : typed) {
        if (IsLatin(c)) {
            if (!latin.contains(c)) {
                latin << c;
            }
            latinAllAlike = latinAllAlike && kLatin.contains(c);
        } else if (IsCyrillic(c)) {
            cyrillic = true;
            cyrillicAllAlike = cyrillicAllAlike && kCyrillic.contains(c);
        }
    }
    // Mixed scripts are settled first, so below at most one is present: MP-5 is reported as Latin,
    // MPG is not, as G has no look-alike.
    if (!latin.isEmpty() && cyrillic) {
        return QStringLiteral("латинские буквы: %1").arg(latin.join(QStringLiteral(", ")));
    }
    if (!latin.isEmpty() && latinAllAlike) {
        return QStringLiteral("набрано латиницей");
    }
    if (cyrillic && cyrillicAllAlike) {
        return QStringLiteral("набрано кириллицей");
    }
    return QString();
}

} // namespace arsenal::forms
