/*
 * Converts between text and Windows-1252 codes, and shifts those codes by position to scramble and
 * unscramble them. Codes below 0x80 and from 0xA0 to 0xFF equal the character's Unicode value.
 * Only 0x80-0x9F go through the table, which keeps the mapping one-to-one over all 256 codes.
 */
#include "store/Scramble.h"

#include "store/Errors.h"

#include <array>

namespace brassmark {

namespace {

// Windows-1252 codes 0x80-0x9F. The five codes the page leaves undefined map to the C1 control
// characters of the same value, so every code 0-255 has exactly one character and back.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ansiCode(QChar ch) {
    const char16_t u = ch.unicode();
    // Example: 'A' (U+0041) returns 65. U+0100 is neither in these ranges nor in the table, so it
    // returns -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < int(kHighControls.size()); ++i)
        if (kHighControls[i] == u)
            return 0x80 + i;
    return -1;
}

QChar ansiChar(unsigned char code) {
    if (code >= 0x80 && code < 0xA0)
        return QChar(kHighControls[code - 0x80]);
    return QChar(char16_t(code));
}

} // namespace

bool toAnsi(QStringView text, QByteArray& codes) {
    // The codes are sized to the text first; on a false return they are filled only up to the
    // refused character.
    codes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = ansiCode(text[i]);
        if (code < 0)
            return false;
        codes[i] = char(code);
    }
    return true;
}

QString fromAnsi(QByteArrayView codes) {
    QString text(codes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < codes.size(); ++i)
        text[i] = ansiChar(static_cast<unsigned char>(codes[i]));
    return text;
}

QByteArray scrambleText(QStringView clear) {
    QByteArray codes;
    if (!toAnsi(clear, codes))
        throw ScrambleError(QStringLiteral("The text contains a character that cannot be stored."));
    // Example: "AB" has codes 65 and 66; position 1 gives 64 and position 2 gives 68. Position 256
    // is even and adds 256, so any text of 256 or more characters throws.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const int position = int(i) + 1;
        const int shifted =
            static_cast<unsigned char>(codes[i]) + (position % 2 == 1 ? -position : position);
        if (shifted < 0 || shifted > 255)
            throw ScrambleError(
                QStringLiteral("The character \"%1\" cannot be stored at position %2 of the text.")
                    .arg(clear[i])
                    .arg(position));
        codes[i] = char(shifted);
    }
    return codes;
}

QString unscrambleText(QByteArrayView scrambled) {
    QByteArray codes(scrambled.data(), scrambled.size());
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const int position = int(i) + 1;
        // Codes are taken modulo 256 so that a damaged field still reads as some text.
        const int shifted =
            static_cast<unsigned char>(codes[i]) + (position % 2 == 1 ? position : -position);
        // This reverses the shift: 64 + 1 = 65 and 68 - 2 = 66 give back "AB".
        codes[i] = char(shifted & 0xFF);
    }
    return fromAnsi(codes);
}

} // namespace brassmark
