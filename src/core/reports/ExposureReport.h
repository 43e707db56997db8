#pragma once

#include "reports/ReportWriter.h"
#include "tracking/Exposure.h"

#include <QString>

namespace brassmark {

// The lost key report: the key, the doors it opens, the other copies of it still out with their
// holders, and the proposed rekey, each new key with its cuts and pinning chart beside the doors
// it is for. Without `withPinning` (an account that may not read key cuts) the new keys are
// named by page and position only. Pages break after line 60. `title` is the application title.
void writeExposureReport(ReportWriter& out, const Exposure& exposure, const QString& title,
                         bool withPinning);

} // namespace brassmark
