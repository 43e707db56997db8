#pragma once

#include <QString>

namespace brassmark {

// The fixed-width fields reports build their columns from.

// The text followed by blanks and cut to exactly `width` characters.
inline QString paddedField(const QString& text, int width) {
    return text.leftJustified(width, u' ', true);
}

// The text followed by `blanks` blanks, cut to `width`: a text shorter than width - blanks gives
// a shorter field, and what follows on the line moves left by the difference.
inline QString blankedField(const QString& text, int blanks, int width) {
    return (text + QString(blanks, u' ')).left(width);
}

// A run of a character: rules of underscores, leaders of dots.
inline QString run(char16_t character, int count) { return QString(count, QChar(character)); }

} // namespace brassmark
