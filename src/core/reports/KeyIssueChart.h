#pragma once

#include "reports/ReportWriter.h"
#include "store/Database.h"
#include "tracking/KeyLedger.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace brassmark {

// What the key issue charts read, as one snapshot of the system.
struct KeyIssueData {
    struct Pattern {
        QString label;
        QString description;
        QString department;
    };
    struct Unit {
        QString unitId;
        QString keyId;
    };
    struct Assignment {
        QString keyId;
        QString unitId;
        QString userId;
    };
    QString systemName;
    std::vector<Pattern> patterns;       // label order
    std::vector<Unit> units;             // stored order
    std::vector<Assignment> assignments; // by key, then unit
    MissingUnits missing;                // the units lost, stolen or destroyed
};
KeyIssueData readKeyIssueData(const Database& db, int system);

// One ruled sign-out sheet per key of `keys` (print-list entries, in their order): the key's
// issued units with their holders, one per ruled slot, 28 slots to a page, the rest of the page
// left as empty slots. A missing unit is printed with its state and day after its number
// ("101-1 LOST 2026-12-14"). A key without units prints nothing.
void writeKeyIssueCharts(ReportWriter& writer, const QString& title, const KeyIssueData& data,
                         const QStringList& keys);
void printKeyIssueCharts(ReportWriter& writer, const Database& db, int system, const QString& title,
                         const QStringList& keys);

} // namespace brassmark
