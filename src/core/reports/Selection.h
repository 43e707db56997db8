#pragma once

#include "store/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace brassmark {

// What a report selection window offers: each candidate shows as its entry in the candidate
// list and goes to the print list as its print entry.
struct SelectionCandidate {
    QString entry;      // e.g. the label padded to 12, then the description
    QString printEntry; // e.g. the label
    bool operator==(const SelectionCandidate&) const = default;
};
using SelectionCandidates = std::vector<SelectionCandidate>;

// The order both lists of a selection window keep: alphabetical without regard to case.
bool selectionOrder(const QString& a, const QString& b);

// The labelled patterns of the system (label not empty and not beginning with a blank) in label
// order, the angle or control-key row included: entry the label padded to 12 and the
// description, print entry the stored label. `keyableOnly` leaves the masters out.
SelectionCandidates labelledPatternCandidates(const Database& db, int system,
                                              bool keyableOnly = false);

} // namespace brassmark
