#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace brassmark {

// Stored cuts, master keys and legacy passwords are kept "scrambled": every character code
// (Windows-1252) is shifted by its 1-based position, down at odd positions and up at even ones.
// The scrambled form is a sequence of 8-bit codes and is stored as such (a BLOB), so control
// characters and codes from 128 up come back exactly.

// Throws ScrambleError when a character has no Windows-1252 code or a shifted code leaves 0-255.
QByteArray scrambleText(QStringView clear);
QString unscrambleText(QByteArrayView scrambled);

// Windows-1252 conversion. toAnsi returns false when a character has no code in the page.
bool toAnsi(QStringView text, QByteArray& codes);
QString fromAnsi(QByteArrayView codes);

} // namespace brassmark
