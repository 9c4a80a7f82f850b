#pragma once
// Latin and Cyrillic letters that look alike (M and М, P and Р, ...): a model typed with the
// keyboard in the other layout looks right on screen and finds nothing. When a model search
// finds nothing, this says why it may have.

#include <QString>

namespace arsenal::forms {

// A short note for the results window's caption when nothing was found: the text mixes Latin
// and Cyrillic letters (the Latin ones are named), or all its letters are of one of the two and
// each has a look-alike in the other. Empty when neither is so.
QString LookalikeNote(const QString& typed);

} // namespace arsenal::forms
