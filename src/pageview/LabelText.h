#pragma once

#include <QString>

namespace brassmark {

// Labels and descriptions are stored blank-padded; their text is read back up to where two
// blanks meet. Returns the first i from 1 to limit at which the text has two blanks in a row
// (characters i and i + 1) or ends, or -1 when there is none.
int leadingLength(const QString& text, int limit);

} // namespace brassmark
