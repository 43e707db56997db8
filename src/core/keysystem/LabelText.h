#pragma once

#include <QString>

namespace brassmark {

// Labels and descriptions are stored blank-padded; their text is read back up to where two
// blanks meet. Returns the first i from 1 to limit at which the text has two blanks in a row
// (characters i and i + 1) or ends, or -1 when there is none.
int leadingLength(const QString& text, int limit);

// Key labels (key IDs) are at most 12 characters; stored references to a key hold the label
// blank-padded to 12 and are matched on those 12 columns.
inline constexpr int kLabelWidth = 12;
// A key's description is at most this long.
inline constexpr int kDescriptionLength = 60;

// Stored texts are blank-padded: the text without the blanks at its end.
QString withoutTrailingBlanks(const QString& text);
// Whether a text holds nothing but blanks (or nothing at all).
bool isBlank(const QString& text);

// A label that is empty or begins with a blank means the key has none.
bool hasLabel(const QString& label);

// The label blank-padded (or cut) to its 12 columns, as references store it.
QString paddedLabel(const QString& label);

// Whether two labels are the same key's: equal on their first 12 columns, blank-padded.
bool sameLabel(const QString& a, const QString& b);

} // namespace brassmark
