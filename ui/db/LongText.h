#pragma once
// Long stored values in the data-aware controls. A control shows the part of a value it has room
// for: laying a text out costs in proportion to its length, and a million characters would cost
// a second at every repaint. An edit box lays out all it holds at every key, so a value longer
// than kMaxEditChars is shown from its start and not edited there; it stays whole in the file.

#include <QString>

#include <string>

namespace arsenal::ui {

// What a one-line edit box holds and still answers each key at once (QLineEdit's own default).
constexpr int kMaxEditChars = 32767;

// The first `limit` characters of UTF-8 text, never splitting one; `cut` (when given) tells
// whether the text had more. Reads no further into the text than the part it returns.
QString Utf8Prefix(const std::string& text, int limit, bool* cut = nullptr);

// Why the value of `field`, longer than kMaxEditChars, cannot be changed in an edit box.
QString TooLongToEditMessage(const std::string& field, const std::string& value);

} // namespace arsenal::ui
