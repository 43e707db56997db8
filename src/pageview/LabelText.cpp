/*
 * Finds where blank-padded text ends: at the first double blank, or the text's end.
 */
#include "pageview/LabelText.h"

namespace brassmark {

int leadingLength(const QString& text, int limit) {
    for (int i = 1; i <= limit; ++i)
        if (i >= text.size() || (text[i - 1] == u' ' && text[i] == u' '))
            return i;
    return -1;
}

} // namespace brassmark
