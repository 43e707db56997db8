#pragma once

#include "reports/ReportWriter.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>

namespace brassmark {

// The doors by key report for the keys with the given labels, in the order given. A change key
// lists the doors keyed to it; a master level key lists the doors keyed to every labelled key
// it operates, each with the key it is keyed to. Pages break after line 60. `title` is the
// application title. The records are read in one read transaction, and the doors of all keys
// are found in one pass over them, however many keys a master operates.
void writeDoorsByKeyReport(const Database& db, int system, const QString& title,
                           const QStringList& labels, ReportWriter& out);

} // namespace brassmark
