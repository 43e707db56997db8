/*
 * Builds what report selection windows list and sort: candidates from the system's pattern rows
 * that have a label, and a case-insensitive order for both lists.
 */
#include "reports/Selection.h"

#include "keysystem/LabelText.h"
#include "store/RecordSet.h"
#include "store/Statements.h"

namespace brassmark {

bool selectionOrder(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

SelectionCandidates labelledPatternCandidates(const Database& db, int system, bool keyableOnly) {
    SelectionCandidates candidates;
    RecordSet patterns = RecordSet::select(db, statements::patternsByLabel(system));
    for (patterns.moveFirst(); !patterns.atEnd(); patterns.moveNext()) {
        const QString label = patterns.field(QStringLiteral("Label")).toString();
        if (!hasLabel(label))
            continue;
        // With keyableOnly, a row whose Master field is true is left out; the print entry is the
        // stored label, unpadded.
        if (keyableOnly && patterns.field(QStringLiteral("Master")).toBool())
            continue;
        candidates.push_back(
            {paddedLabel(label) + patterns.field(QStringLiteral("Description")).toString(), label});
    }
    return candidates;
}

} // namespace brassmark
