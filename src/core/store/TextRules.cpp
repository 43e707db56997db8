/*
 * Finds control characters in text, then names the first one, refuses the text or escapes each one
 * for showing.
 */
#include "store/TextRules.h"

namespace brassmark {

bool isControlCharacter(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

QString controlCharacterCode(const QString& text, LineBreaks breaks) {
    // The first offending character decides the result. Only a line feed is ever exempt; a
    // carriage return is refused even when line breaks are allowed. Example: BEL gives "U+0007"
    // and DEL gives "U+007F", in upper-case hex padded to four digits.
    for (const QChar c : text)
        if (isControlCharacter(c) && !(breaks == LineBreaks::Allowed && c == u'\n'))
            return QStringLiteral("U+") +
                   QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
    return {};
}

QString controlCharacterRefusal(const QString& field, const QString& text, LineBreaks breaks) {
    const QString code = controlCharacterCode(text, breaks);
    if (code.isEmpty())
        return {};
    return QStringLiteral("The %1 holds a control character (%2), which cannot be stored; "
                          "please type it without.")
        .arg(field, code);
}

void requireNoControlCharacters(const QString& field, const QString& text, LineBreaks breaks) {
    if (const QString refusal = controlCharacterRefusal(field, text, breaks); !refusal.isEmpty())
        throw TextRefused(refusal);
}

QByteArray escapedControlCharacters(const QByteArray& utf8, LineBreaks breaks) {
    QByteArray shown;
    shown.reserve(utf8.size());
    for (const char byte : utf8) {
        // Casting through uchar keeps bytes from 0x80 up positive, so they are never taken for
        // control characters and pass through unchanged.
        const QChar c{char16_t(uchar(byte))};
        if (!isControlCharacter(c) || (breaks == LineBreaks::Allowed && byte == '\n')) {
            shown += byte;
            continue;
        }
        // Example: byte 0x1B becomes \x1b, in lower-case hex padded to two digits.
        switch (byte) {
        case '\t': shown += "\\t"; break;
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        default: shown += "\\x" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
        }
    }
    return shown;
}

} // namespace brassmark
