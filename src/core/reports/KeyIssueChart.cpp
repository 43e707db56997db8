/*
 * Prints the key issue charts from one snapshot of a key system. readKeyIssueData reads the system
 * name, patterns, issued units, assignments and missing units. writeKeyIssueCharts indexes that
 * snapshot once with IssueIndex, then writes one chart per requested key. chartFor sorts the key's
 * units and prints each unit's holders, then the unit itself when no one holds it. It breaks pages
 * at 28 slots and fills the last page with empty ruled slots.
 */
#include "reports/KeyIssueChart.h"

#include "keysystem/LabelText.h"
#include "reports/ReportFields.h"
#include "reports/Selection.h"
#include "store/ReadTransaction.h"
#include "store/RecordSet.h"
#include "store/Statements.h"

#include <QHash>
#include <algorithm>

namespace brassmark {

namespace {

constexpr int kSlotsPerPage = 28;

// Reads a named field of the current record as text.
QString text(const RecordSet& set, const char* field) {
    return set.field(QLatin1String(field)).toString();
}

// One ruled slot: a leading space and 93 underscores.
void rule(ReportWriter& w) { w.printLine(QStringLiteral(" ") + run(u'_', 93)); }

// Passed to chartFor by value, which fills in the description and department from the key's
// pattern.
struct Chart {
    QString title;
    QString systemName;
    QString key;
    QString description;
    QString department;
};

// The chart heading from its two empty lines on (the 15-point bold font already set).
void headingLines(ReportWriter& w, const Chart& chart) {
    w.endLine();
    w.endLine();
    w.nextZone();
    w.printLine(QStringLiteral("  ") + chart.title);
    w.setFont(11, true);
    w.nextZone();
    w.printLine(QStringLiteral("        Key Issue Chart - ") + chart.systemName +
                QStringLiteral(" - Key ") + blankedField(chart.key, 13, kLabelWidth));
    w.nextZone();
    w.printText(QStringLiteral("        ") + paddedField(chart.description, 34) +
                QStringLiteral(" ") + paddedField(chart.department, 18) + QStringLiteral(" "));
    w.printDate();
    w.endLine();
    w.setFont(10, false);
    w.nextZone();
    w.printLine(QStringLiteral(" ") + run(u'_', 80));
    w.drawLogo();
}

// The snapshot looked up by key: each chart finds its key's pattern, units and holders at once
// instead of walking every record of the system.
class IssueIndex {
public:
    // Units and assignments are stored under paddedLabel forms of their IDs, and lookups pad the
    // same way. An assignment's entry is its padded key followed by its padded unit ID.
    explicit IssueIndex(const KeyIssueData& data) : data_(data) {
        for (size_t i = 0; i < data.patterns.size(); ++i)
            pattern_.insert(data.patterns[i].label, int(i)); // the last of a label counts
        for (const auto& unit : data.units)
            units_[paddedLabel(unit.keyId)] << unit.unitId;
        for (size_t i = 0; i < data.assignments.size(); ++i) {
            const auto& held = data.assignments[i];
            holders_[paddedLabel(held.keyId) + paddedLabel(held.unitId)].push_back(int(i));
        }
    }
    const KeyIssueData& data() const { return data_; }
    const KeyIssueData::Pattern* pattern(const QString& label) const {
        const auto found = pattern_.constFind(label);
        return found == pattern_.constEnd() ? nullptr : &data_.patterns[size_t(*found)];
    }
    // The unit IDs issued for the key, in stored order.
    QStringList units(const QString& key) const { return units_.value(paddedLabel(key)); }
    // The assignments of a unit of the key, as positions in the snapshot's order.
    const std::vector<int>& holders(const QString& key, const QString& unitId) const {
        // A static empty list, so the reference returned for a unit with no holders stays valid
        // after the call.
        static const std::vector<int> none;
        const auto found = holders_.constFind(paddedLabel(key) + paddedLabel(unitId));
        return found == holders_.constEnd() ? none : *found;
    }

private:
    const KeyIssueData& data_;
    QHash<QString, int> pattern_;
    QHash<QString, QStringList> units_;
    QHash<QString, std::vector<int>> holders_;
};

void chartFor(ReportWriter& w, const IssueIndex& index, Chart chart) {
    const KeyIssueData& data = index.data();
    if (const KeyIssueData::Pattern* pattern = index.pattern(chart.key)) {
        chart.description = pattern->description;
        chart.department = pattern->department;
    }

    QStringList units; // sorted as a list box sorts, duplicates kept
    // upper_bound places each unit after any equal ones, so equal IDs keep their stored order.
    for (const QString& unitId : index.units(chart.key))
        units.insert(std::upper_bound(units.begin(), units.end(), unitId, selectionOrder), unitId);
    // A key with no issued units gets no heading and no page.
    if (units.isEmpty())
        return;

    w.setFont(15, true);
    headingLines(w, chart);
    QString lastSlot;
    int slots = 0;
    // The page is full: the next one starts at once, even with no slot left to fill. The
    // sheet is checked after every assignment of the system, the unit's own or not.
    const auto pageFull = [&] {
        // More than 27 means all 28 slots are filled.
        if (slots > kSlotsPerPage - 1) {
            w.endDocument();
            w.setFont(15, true);
            headingLines(w, chart);
            slots = 0;
        }
    };
    const int assignments = int(data.assignments.size());
    for (const QString& unit : std::as_const(units)) {
        int previous = -1;
        for (int i : index.holders(chart.key, unit)) {
            // A gap in positions means assignments of other units came in between. Since slots has
            // not changed, one check covers them all. For example, holders at positions 4 and 9
            // check once for 0 to 3, after 4, once for 5 to 8, and after 9.
            if (i > previous + 1)
                pageFull(); // after another unit's assignment
            const auto& held = data.assignments[size_t(i)];
            rule(w);
            w.printLine(QStringLiteral(" ") + data.missing.marked(held.keyId, held.unitId) +
                        QStringLiteral(" - ") + held.userId);
            lastSlot = held.unitId;
            ++slots;
            pageFull();
            previous = i;
        }
        // Assignments after this unit's last one, or all of them when it has none, count as one
        // more check.
        if (assignments > previous + 1)
            pageFull();
        if (unit != lastSlot) { // nobody holds this unit
            rule(w);
            w.printLine(QStringLiteral(" ") + data.missing.marked(chart.key, unit));
            lastSlot = unit;
            ++slots;
        }
    }
    // Fills the rest of the last page with empty ruled slots; a page that pageFull has just
    // started gets all 28.
    for (int i = slots; i < kSlotsPerPage; ++i) {
        rule(w);
        w.endLine();
    }
    w.endDocument();
}

} // namespace

KeyIssueData readKeyIssueData(const Database& db, int system) {
    // The transaction is held until the function returns, so every select below reads the same
    // snapshot.
    const ReadTransaction snapshot(db);
    KeyIssueData data;
    RecordSet header = RecordSet::select(db, statements::keySystem(system));
    data.systemName = text(header, "SystemName");
    RecordSet patterns = RecordSet::select(db, statements::patternsByLabel(system));
    for (patterns.moveFirst(); !patterns.atEnd(); patterns.moveNext())
        data.patterns.push_back(
            {text(patterns, "Label"), text(patterns, "Description"), text(patterns, "Department")});
    RecordSet units = RecordSet::select(db, statements::keyUnits(system));
    for (units.moveFirst(); !units.atEnd(); units.moveNext())
        data.units.push_back({text(units, "UnitID"), text(units, "KeyID")});
    RecordSet held = RecordSet::select(db, statements::userToUnitsByKeyAndUnit(system));
    for (held.moveFirst(); !held.atEnd(); held.moveNext())
        data.assignments.push_back(
            {text(held, "KeyID"), text(held, "UnitID"), text(held, "UserID")});
    data.missing = MissingUnits::read(db, system);
    return data;
}

void writeKeyIssueCharts(ReportWriter& w, const QString& title, const KeyIssueData& data,
                         const QStringList& keys) {
    const IssueIndex index(data);
    for (const QString& key : keys) {
        // A cancel is checked only between keys; a chart already begun is written to its end.
        if (w.cancelled())
            return;
        chartFor(w, index, Chart{title, data.systemName, key, {}, {}});
    }
}

void printKeyIssueCharts(ReportWriter& writer, const Database& db, int system, const QString& title,
                         const QStringList& keys) {
    // With no keys, the database is not read at all.
    if (keys.isEmpty())
        return;
    writeKeyIssueCharts(writer, title, readKeyIssueData(db, system), keys);
}

} // namespace brassmark
