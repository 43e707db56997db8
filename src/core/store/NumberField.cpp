#include "store/NumberField.h"

#include <QString>

namespace brassmark {

std::optional<int> readNumberField(const QVariant& stored) {
    const QString text = stored.toString();
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    // A handful of digits is all any field holds; more cannot be a number of ours.
    constexpr qsizetype kMostDigits = 9;
    const qsizetype first = i;
    int value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (i - first == kMostDigits)
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    if (i == first)
        return std::nullopt;
    return value;
}

} // namespace brassmark
