#pragma once

#include <QString>
#include <QStringList>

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

// Free text (a memo, a list of names) as lines of at most `width` characters: each line of the
// text wrapped at the blanks between words, a word longer than the width broken over lines
// rather than cut, never a character left out but the blanks at the breaks. An empty line of
// the text stays an empty line.
QStringList wrappedLines(const QString& text, int width);

} // namespace brassmark
