/*
 * Builds the pattern entries offered for selection and maps a picked entry back to its candidate;
 * each candidate pairs a display entry with its label.
 */
#include "reports/Selection.h"

#include "pageview/LabelText.h"
#include "store/RecordSet.h"
#include "store/Statements.h"

namespace brassmark {

int chosenCandidate(const SelectionCandidates& candidates, const QString& pickedEntry) {
    for (size_t i = 0; i < candidates.size(); ++i) {
        const QString& print = candidates[i].printEntry;
        // A picked entry matches when it starts with a candidate's print entry. The first such
        // candidate wins, and -1 means none matched.
        if (pickedEntry.left(print.size()) == print)
            return int(i);
    }
    return -1;
}

bool selectionOrder(const QString& a, const QString& b) {
    // Case is ignored, so "b2" sorts before "C1", and "A1" and "a1" count as equal.
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

SelectionCandidates labelledPatternCandidates(const Database& db, int system, bool keyableOnly) {
    SelectionCandidates candidates;
    RecordSet patterns = RecordSet::select(db, statements::patternsByLabel(system));
    for (patterns.moveFirst(); !patterns.atEnd(); patterns.moveNext()) {
        const QString label = patterns.field(QStringLiteral("Label")).toString();
        // Patterns without a label are left out, and with keyableOnly master patterns are left out
        // too.
        if (!hasLabel(label))
            continue;
        if (keyableOnly && patterns.field(QStringLiteral("Master")).toBool())
            continue;
        // The print entry is the padded label followed by the description, and the bare label
        // comes second.
        candidates.push_back(
            {paddedLabel(label) + patterns.field(QStringLiteral("Description")).toString(), label});
    }
    return candidates;
}

} // namespace brassmark
