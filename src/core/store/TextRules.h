#pragma once

#include "store/Errors.h"

#include <QByteArray>
#include <QString>

namespace brassmark {

// A text given by a user or a file holds a character no record may keep; nothing was stored.
class TextRefused : public Error {
public:
    using Error::Error;
};

// Whether the character is a control character: C0 (U+0000 to U+001F) or DEL (U+007F). Such a
// character in a label, name or note cannot be seen, prints as nothing or moves the printing
// head, and on a terminal can rewrite what is shown.
bool isControlCharacter(QChar c);

// Whether a text may break its lines: the multi-line box of a key's description may, as files
// already hold such descriptions; no other text may.
enum class LineBreaks { Refused, Allowed };

// The code of the first control character of the text ("U+0007"), or an empty text when it
// holds none; a line feed counts only when line breaks are refused.
QString controlCharacterCode(const QString& text, LineBreaks breaks = LineBreaks::Refused);

// The reason a text given for the field (as a user reads it: "Key ID", "door label") cannot be
// stored, naming the first control character it holds by its code; an empty text when it can.
QString controlCharacterRefusal(const QString& field, const QString& text,
                                LineBreaks breaks = LineBreaks::Refused);

// Throws TextRefused with that reason.
void requireNoControlCharacters(const QString& field, const QString& text,
                                LineBreaks breaks = LineBreaks::Refused);

// UTF-8 text with every control character written as an escape (\t, \r, \x07; a line feed
// too unless line breaks are allowed), for showing on a terminal texts stored before such
// characters were refused: a stored escape sequence must not rewrite what the terminal shows.
// Works on any cut of a UTF-8 stream, as no byte of a multi-byte character is below 0x80.
QByteArray escapedControlCharacters(const QByteArray& utf8, LineBreaks breaks);

} // namespace brassmark
