#pragma once

#include <QStringList>
#include <algorithm>

namespace brassmark {

// The order of every sorted list of the program: alphabetical without regard to case, entries
// that differ only in capitals in a fixed order among themselves.
inline bool listsBefore(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

inline QStringList sortedForList(QStringList entries) {
    std::sort(entries.begin(), entries.end(), listsBefore);
    return entries;
}

} // namespace brassmark
