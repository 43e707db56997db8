/*
 * Builds every stamp on one static FixedClock, so the clock outlives the stamps.
 */
#include "support/LedgerStamps.h"

#include "support/Fakes.h"

namespace brassmark::test {

LedgerStamp testStamp() {
    static const FixedClock clock;
    return {QStringLiteral("tester"), clock, {}};
}

} // namespace brassmark::test
