#pragma once

#include "tracking/KeyLedger.h"

namespace brassmark::test {

// The stamp of unit changes made by tests that do not look at who made them: the account
// "tester" and a fixed clock.
LedgerStamp testStamp();

} // namespace brassmark::test
