#pragma once

#include "pinning/Pinning.h"
#include "reports/ReportWriter.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace brassmark {

// The pinning chart report: the pinning of the keys with the given labels, three keys to a block
// and seven blocks to a page, under the lock brand's pin-size table. The keys print in the
// order given; a label that names no key of the system is left out. Each pin is worked out as
// the pinning chart window works it out, against the system's master key (and its control key
// in an interchangeable-core system). `title` is the application title. The records are read in
// one read transaction; nothing is written when the list is empty.
void writePinningReport(const Database& db, int system, const QString& title,
                        const QStringList& labels, ReportWriter& out);

// One row of a pinning chart as the reports print it, two characters per pin: a blank and the
// pin's character, or a minus sign and the digit of a negative pin.
QString pinningRow(const std::vector<PinColumn>& columns, int PinColumn::*value);

} // namespace brassmark
