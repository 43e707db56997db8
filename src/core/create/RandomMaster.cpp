/*
 * Draws master-key candidates from a time-seeded source until one fits the depth range, the
 * high-first and low-last rules and the safety factor.
 */
#include "create/RandomMaster.h"

#include <cmath>
#include <cstdlib>

namespace brassmark {

namespace {

// The draw scaled to a whole number of seven digits, rounded as the classic integer conversion
// rounds (halves to even).
long long sevenDigits(double r) {
    // A draw in [0, 1) becomes 1000000 to 9999998, always seven digits; for example, 0.5 gives
    // 5499999.
    return static_cast<long long>(std::nearbyint(r * 8999998.0 + 1000000.0));
}

bool acceptable(const QString& key, int minimum, int maximum, int safety) {
    const qsizetype n = key.size();
    auto cut = [&key](qsizetype i) { return key[i].unicode() - u'0'; };
    for (qsizetype i = 0; i < n; ++i)
        if (cut(i) < minimum || cut(i) > maximum)
            return false;
    // With maximum 9, opening cuts 7 and 6 are rejected while 8 and 2 pass; the last two cuts are
    // judged the same way against the minimum.
    if (n >= 2 && cut(0) <= maximum - 2 && cut(1) <= maximum - 2)
        return false;
    if (n >= 2 && cut(n - 1) >= minimum + 2 && cut(n - 2) >= minimum + 2)
        return false;
    for (qsizetype i = 1; i < n; ++i)
        if (std::abs(cut(i) - cut(i - 1)) > safety)
            return false;
    return true;
}

} // namespace

QString randomMaster(int pins, int minimum, int maximum, int safety, RandomSource& random,
                     const Clock& clock, const std::function<void(const QString&)>& onCandidate) {
    // Calls made within the same second seed alike and draw the same candidates.
    random.seed(static_cast<quint32>(clock.secondsSinceMidnight()));
    for (;;) {
        const QString number = QString::number(sevenDigits(random.nextReal()));
        const QString candidate = number.right(pins);
        if (onCandidate)
            onCandidate(candidate);
        if (acceptable(candidate, minimum, maximum, safety))
            return candidate;
    }
}

} // namespace brassmark
