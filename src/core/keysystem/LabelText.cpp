/*
 * Text rules for blank-padded stored labels and descriptions: trimming, blank tests and padding
 * labels to their 12 compared columns.
 */
#include "keysystem/LabelText.h"

namespace brassmark {

int leadingLength(const QString& text, int limit) {
    // For "AB  C" the first double blank is at characters 3 and 4, so 3 is returned and "AB " is
    // read back.
    for (int i = 1; i <= limit; ++i)
        if (i >= text.size() || (text[i - 1] == u' ' && text[i] == u' '))
            return i;
    return -1;
}

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

bool isBlank(const QString& text) { return withoutTrailingBlanks(text).isEmpty(); }

bool hasLabel(const QString& label) { return !label.isEmpty() && label.front() != u' '; }

QString paddedLabel(const QString& label) { return label.leftJustified(kLabelWidth, u' ', true); }

bool sameLabel(const QString& a, const QString& b) { return paddedLabel(a) == paddedLabel(b); }

} // namespace brassmark
