#pragma once

#include <QVariant>
#include <optional>

namespace brassmark {

// A number field of a stored row (the KeySystem parameters are kept as text). Older files hold
// them as they were typed, so the reading is lenient: leading blanks are skipped and the digits
// that follow are the value, whatever comes after them ("6.0", " 6" and "6x" all read 6).
// Nothing when the text does not start with a digit.
std::optional<int> readNumberField(const QVariant& stored);

} // namespace brassmark
