/*
 * Measures UTF-8 text in code points by looking at lead bytes, without decoding it. Only the
 * prefix to be shown is converted to a QString.
 */
#include "ui/db/LongText.h"

#include <QLocale>

namespace arsenal::ui {

namespace {

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

QString Utf8Prefix(const std::string& text, int limit, bool* cut) {
    size_t end = 0;
    int chars = 0;
    while (end < text.size() && chars < limit) {
        // Taking the first byte untested guarantees progress on malformed text. For bytes 61 D1
        // 8F, limit 1 ends at 1 with cut true; limit 2 ends at 3 with cut false.
        ++end;
        while (end < text.size() && Continuation(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        ++chars;
    }
    if (cut) {
        *cut = end < text.size();
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(end));
}

QString TooLongToEditMessage(const std::string& field, const std::string& value) {
    qlonglong chars = 0;
    for (unsigned char c : value) {
        chars += Continuation(c) ? 0 : 1;
    }
    const QLocale russian(QLocale::Russian);
    // One arg call fills all three places together, so a "%2" inside the field name stays literal.
    return QStringLiteral("Значение поля \"%1\" слишком длинное, чтобы править его здесь: в нём %2 символов, а поле "
                          "ввода вмещает не больше %3. Значение хранится в файле целиком и не изменено")
        .arg(QString::fromStdString(field), russian.toString(chars), russian.toString(kMaxEditChars));
}

} // namespace arsenal::ui
